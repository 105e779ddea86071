/*
 * Holds one fixed French sentence, kept as UTF-8 and decoded by Message.
 */
#include "ECarnetModifie.h"

ECarnetModifie::ECarnetModifie()
    : std::runtime_error("Le carnet a été modifié par un autre programme depuis son ouverture.")
{
}

QString ECarnetModifie::Message() const
{
    return QString::fromUtf8(what());
}
