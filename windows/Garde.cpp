#include "Garde.h"

#include "BoiteMessage.h"
#include "ECarnetModifie.h"
#include "EInOutError.h"

#include <QString>

#include <exception>
#include <new>

bool Garder(QWidget *fenetre, const std::function<void()> &gestionnaire)
{
    try {
        gestionnaire();
        return true;
    } catch (const EInOutError &erreur) {
        MontrerErreur(fenetre, erreur.Message());
    } catch (const ECarnetModifie &erreur) {
        MontrerErreur(fenetre, erreur.Message());
    } catch (const std::bad_alloc &) {
        // The run-time library's own words for it.
        MontrerErreur(fenetre, QStringLiteral("Out of memory"));
    } catch (...) {
        // A library's internal text would tell the user nothing.
        MontrerErreur(fenetre, QStringLiteral("Erreur inattendue : l'opération n'a pas abouti"));
    }
    return false;
}
