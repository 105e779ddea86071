/*
 * Turns an errno value or an EInOutError into a French phrase. The exception overload looks at the
 * kind of issue first, and only then at the code, so one code can read differently depending on
 * where it arose: ENOENT is "fichier ou dossier introuvable" from the system but "fichier
 * introuvable" as a refusal of the core. Both paths end in the errno overload when nothing more
 * specific applies.
 */
#include "TexteErreurSysteme.h"

#include "EInOutError.h"

#include <cerrno>
#include <cstring>

QString TexteErreurSysteme(int numeroErreur)
{
    struct TTexte {
        int Numero;
        QStringView Texte;
    };
    static constexpr TTexte Textes[] = {
        {ENOENT, u"fichier ou dossier introuvable"},
        {EACCES, u"accès refusé"},
        {EPERM, u"accès refusé"},
        {ENOSPC, u"disque plein"},
        {EDQUOT, u"quota de disque dépassé"},
        {EROFS, u"disque en lecture seule"},
        {EISDIR, u"c'est un dossier"},
        {ENOTDIR, u"une partie du chemin n'est pas un dossier"},
        {EPIPE, u"le programme qui lisait la sortie s'est arrêté"},
        {EFBIG, u"fichier trop grand pour la limite de taille fixée à ce programme"},
        {EIO, u"erreur d'entrée-sortie du disque"},
        {EMFILE, u"trop de fichiers ouverts"},
        {ENFILE, u"trop de fichiers ouverts"},
        {ENAMETOOLONG, u"nom trop long"},
        {ENXIO, u"aucun programme ne lit ce tube"},
    };
    for (const TTexte &texte : Textes)
        if (texte.Numero == numeroErreur)
            return texte.Texte.toString();
    // Its symbol, not the C library's English sentence inside a French one.
    const char *symbole = ::strerrorname_np(numeroErreur);
    // A number unknown to the C library has a null symbol and is shown alone. EINVAL, which the
    // table lacks, gives "erreur système 22 (EINVAL)" on Linux.
    return symbole ? QStringLiteral("erreur système %1 (%2)").arg(numeroErreur).arg(QLatin1String(symbole))
                   : QStringLiteral("erreur système %1").arg(numeroErreur);
}

QString TexteErreurSysteme(const EInOutError &erreur)
{
    if (erreur.Issue().Genre == TIssue::ProprietaireNonRendu)
        return QStringLiteral("le fichier appartient à un autre utilisateur, à qui ce programme ne peut pas le rendre\u00A0: "
                              "lancez la commande sous son nom");
    // Tested before the switch, so that a system failure keeps the table's wording even when its
    // number is also a case below.
    if (erreur.Issue().Genre == TIssue::Systeme)
        return TexteErreurSysteme(erreur.Issue().Errno);
    // The core's own refusals, raised with a classic code.
    switch (erreur.Errno()) {
    // Zero is no errno failure; left to the default, it would be worded as system error 0.
    case 0: return QStringLiteral("lecture au-delà de la fin du fichier");
    case ENOENT: return QStringLiteral("fichier introuvable");
    case EINVAL: return QStringLiteral("chemin invalide");
    case EACCES: return QStringLiteral("accès refusé, ou ce n'est pas un fichier ordinaire");
    default: return TexteErreurSysteme(erreur.Errno());
    }
}
