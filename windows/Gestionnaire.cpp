/*
 * Turns exceptions into words for the user. One function runs a callable and shows in a box
 * whatever it throws; the other sorts the exception now being handled into a cause and a remedy,
 * by its errno where it has one. Both work from the exception in flight rather than from an
 * argument, so their text must be built before the catch block ends.
 */
#include "Gestionnaire.h"

#include "BoiteMessage.h"
#include "EInOutError.h"
#include "TexteErreurSysteme.h"

#include <cerrno>
#include <new>

bool LancerGestionnaire(QWidget *fenetre, const std::function<void()> &gestionnaire)
{
    try {
        gestionnaire();
        return true;
    } catch (...) {
        // The message is read here because the exception is current only inside this handler.
        MontrerErreur(fenetre, MessageErreurEnCours());
    }
    return false;
}

TCause CauseEnCours()
{
    try {
        // Rethrown only to learn its type; with no exception being handled, this throw would end
        // the program.
        throw;
    } catch (const EInOutError &erreur) {
        switch (erreur.Errno()) {
        // A used-up quota (EDQUOT) gets the same words as a full disk.
        case ENOSPC:
        case EDQUOT:
            return {QStringLiteral("le disque est plein"), QStringLiteral("Libérez de la place sur le disque")};
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return {QStringLiteral("le carnet ou son dossier est protégé en écriture"),
                    QStringLiteral("Rendez le carnet et son dossier modifiables")};
        case ENOENT:
            return {QStringLiteral("le dossier du carnet est introuvable"),
                    QStringLiteral("Rebranchez le disque du carnet")};
        case EINVAL:
        case ENOTDIR:
        case ENAMETOOLONG:
            return {QStringLiteral("le chemin du carnet n'est pas valable (un dossier manque, ou un nom est trop long)"),
                    QStringLiteral("Vérifiez le dossier du carnet")};
        case EFBIG:
            return {QStringLiteral("le carnet dépasse la taille de fichier permise à ce programme"),
                    QStringLiteral("Relancez Le Gravolin sans limite de taille de fichier (ulimit\u00A0-f)")};
        case EMFILE:
        case ENFILE:
            return {QStringLiteral("trop de fichiers sont ouverts"),
                    QStringLiteral("Fermez d'autres programmes, puis réessayez")};
        default:
            return {QStringLiteral("le disque a signalé une erreur (%1)").arg(TexteErreurSysteme(erreur)),
                    QStringLiteral("Vérifiez le disque du carnet")};
        }
    } catch (const std::bad_alloc &) {
        // Kept apart from the catch-all because it has a remedy of its own.
        return {QStringLiteral("la mémoire manque"), QStringLiteral("Fermez d'autres programmes")};
    } catch (...) {
        return {QStringLiteral("une erreur inattendue s'est produite"), QStringLiteral("Réessayez plus tard")};
    }
}
