#include "Garde.h"

#include "BoiteMessage.h"
#include "EInOutError.h"

#include <QString>

#include <exception>

bool Garder(QWidget *fenetre, const std::function<void()> &gestionnaire)
{
    try {
        gestionnaire();
        return true;
    } catch (const EInOutError &erreur) {
        MontrerErreur(fenetre, erreur.Message());
    } catch (const std::exception &erreur) {
        MontrerErreur(fenetre, QString::fromLocal8Bit(erreur.what()));
    } catch (...) {
        MontrerErreur(fenetre, QStringLiteral("Erreur inattendue"));
    }
    return false;
}
