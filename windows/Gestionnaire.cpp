#include "Gestionnaire.h"

#include "BoiteMessage.h"
#include "EInOutError.h"

#include <cerrno>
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

TCause CauseEnCours()
{
    try {
        throw;
    } catch (const EInOutError &erreur) {
        if (erreur.Message() == QLatin1String("Disk full"))
            return {QStringLiteral("le disque est plein"), QStringLiteral("Libérez de la place sur le disque")};
        if (erreur.Message() == QLatin1String("File access denied"))
            return {QStringLiteral("le carnet ou son dossier est protégé en écriture"),
                    QStringLiteral("Rendez le carnet et son dossier modifiables")};
        if (erreur.Message() == QLatin1String("File not found"))
            return {QStringLiteral("le dossier du carnet est introuvable"),
                    QStringLiteral("Rebranchez le disque du carnet")};
        if (erreur.Message() == QLatin1String("Invalid filename"))
            return {QStringLiteral("le chemin du carnet n'est pas valable (un dossier manque, ou un nom est trop long)"),
                    QStringLiteral("Vérifiez le dossier du carnet")};
        if (erreur.Message() == QStringLiteral("I/O error %1").arg(EFBIG))
            return {QStringLiteral("le carnet dépasse la taille de fichier permise à ce programme"),
                    QStringLiteral("Relancez Le Gravolin sans limite de taille de fichier (ulimit\u00A0-f)")};
        return {QStringLiteral("le disque a signalé une erreur (%1)").arg(erreur.Message()),
                QStringLiteral("Vérifiez le disque du carnet")};
    } catch (const std::bad_alloc &) {
        return {QStringLiteral("la mémoire manque"), QStringLiteral("Fermez d'autres programmes")};
    } catch (...) {
        return {QStringLiteral("une erreur inattendue s'est produite"), QStringLiteral("Réessayez plus tard")};
    }
}
