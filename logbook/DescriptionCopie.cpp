/*
 * Reads a copy slice by slice into digests, then sums up how it differs from the logbook's
 * digests, so its entries are never all in memory at once.
 */
#include "DescriptionCopie.h"

#include "AppelsSysteme.h"
#include "ComparaisonFiches.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DescriptionCopie {

std::optional<QString> Decrire(const QString &chemin, const ComparaisonFiches::TEmpreintesFiches &carnet)
{
    // Two megabytes: the slice stays small beside the digests.
    constexpr std::size_t FichesParTranche = 1638;
    struct stat etat {};
    const AppelsSysteme::TDescripteur fd =
        AppelsSysteme::OuvrirFichierOrdinaire(QFile::encodeName(chemin), etat, O_NOFOLLOW);
    if (!fd.EstOuvert() || etat.st_uid != ::geteuid() || etat.st_size > TailleLueAuPlus)
        return std::nullopt;
    // The bytes after the last whole record are no entry.
    auto reste = static_cast<std::size_t>(etat.st_size / TailleFiche);
    ComparaisonFiches::TEmpreintesFiches copie;
    copie.reserve(reste);
    // Never empty while reste is above 0, so each pass advances: 4000 entries go as 1638, 1638,
    // then 724.
    std::vector<TFiche> tranche(std::min(reste, FichesParTranche));
    while (reste > 0) {
        const std::size_t nombre = std::min(reste, tranche.size());
        std::size_t lu = 0;
        // A file cut short since its size was taken gives no description, as the missing entries
        // would read as deleted.
        if (AppelsSysteme::LireTout(fd.Fd(), tranche.data(), nombre * sizeof(TFiche), lu) != 0
            || lu != nombre * sizeof(TFiche))
            return std::nullopt;
        ComparaisonFiches::Ajouter(std::span(tranche).first(nombre), copie);
        reste -= nombre;
    }
    // The logbook goes first, as the old side: an entry found only in the copy reads as added.
    return ComparaisonFiches::Resume(ComparaisonFiches::Comparer(carnet, copie));
}

}
