#include "Gestionnaire.h"

#include "BoiteMessage.h"
#include "ECarnetModifie.h"
#include "EInOutError.h"

#include <exception>
#include <new>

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

QString MessageErreurEnCours()
{
    try {
        throw;
    } catch (const EInOutError &erreur) {
        return erreur.Message();
    } catch (const ECarnetModifie &erreur) {
        return erreur.Message();
    } catch (const std::bad_alloc &) {
        // The run-time library's own words for it.
        return QStringLiteral("Out of memory");
    } catch (...) {
        // A library's internal text would tell the user nothing.
        return QStringLiteral("Erreur inattendue\u00A0: l'opération n'a pas abouti");
    }
}
