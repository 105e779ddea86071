#include "Gestionnaire.h"

#include "BoiteMessage.h"

bool LancerGestionnaire(QWidget *fenetre, const std::function<void()> &gestionnaire)
{
    try {
        gestionnaire();
        return true;
    } catch (...) {
        MontrerErreur(fenetre, MessageErreurEnCours());
    }
    return false;
}
