/*
 * Puts the given bytes into a file of a temporary folder, loads that file as a logbook, walks its
 * entries in a fake window, saves it and compares the result with the input. The checks run in the
 * order of the data's path, and the first one that fails gives the message returned. The folder
 * and the file name stay the same for the whole process, so two calls must not overlap.
 */
#include "AllerRetour.h"

#include "EInOutError.h"
#include "SupportVueFiche.h"
#include "TexteChamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>

namespace {

// In memory where the system has it: each save syncs its file to disk.
QTemporaryDir &Dossier()
{
    static QTemporaryDir dossier(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                     ? QStringLiteral("/dev/shm/gravolin-aller-retour-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/gravolin-aller-retour-XXXXXX"));
    // Static as well, so the variable is set once, just after the folder is made. Anyone who needs
    // a path goes through here first, hence before the table exists.
    static const bool etat = qputenv("XDG_STATE_HOME", QFile::encodeName(dossier.filePath(QStringLiteral("etat"))));
    static_cast<void>(etat);
    return dossier;
}

QString Ecrire(const QString &chemin, QByteArrayView octets)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) || fichier.write(octets.data(), octets.size()) != octets.size())
        return QStringLiteral("cannot write the file to load");
    return {};
}

// Each text, stored back into its field through the conversion tables,
// gives the same length and text bytes.
QString TextesRelus(const TTableFiches &table)
{
    for (std::int32_t i = 1; i <= table.NbFiches(); ++i) {
        for (std::size_t k = 0; k < ChampsEnOrdre.size(); ++k) {
            const TChaine255 &avant = table.Fiche(i).*ChampsEnOrdre[k];
            const QString texte = TexteChamp::Lire(avant);
            TChaine255 apres = avant;
            TexteChamp::Ecrire(apres, texte);
            // Byte 0 holds the length: for a text of 5 characters, bytes 0 to 5 are compared. What
            // lies beyond the text may differ.
            const auto finTexte = static_cast<std::ptrdiff_t>(avant.Octets[0]) + 1;
            if (!std::equal(avant.Octets.begin(), avant.Octets.begin() + finTexte, apres.Octets.begin()))
                return QStringLiteral("entry %1, field %2: changed when stored back").arg(i).arg(k + 1);
        }
    }
    return {};
}

}

QString VerifierAllerRetour(QByteArrayView octets)
{
    const QString chemin = Dossier().filePath(QStringLiteral("peche.adr"));
    if (QString erreur = Ecrire(chemin, octets); !erreur.isEmpty())
        return erreur;
    TCarnetFactice carnet(chemin);
    try {
        carnet.Table.ChargerFiches();
        // Rounded down: two and a half records give 2, and the half must come back from Reste()
        // below. Fewer bytes than one record give 0, for which the table must still hold 1 entry.
        const qsizetype entieres = octets.size() / TailleFiche;
        if (carnet.Table.NbFiches() != std::max<qsizetype>(entieres, 1))
            return QStringLiteral("%1 entries for %2 bytes").arg(carnet.Table.NbFiches()).arg(octets.size());
        if (carnet.Carnet.Reste() != octets.sliced(entieres * TailleFiche))
            return QStringLiteral("the bytes after the last whole record are not kept");
        // Every entry shown and stored back, as ">" through the logbook does.
        while (carnet.Table.Courant() < carnet.Table.NbFiches())
            carnet.Table.SuivantClick();
        // The loop ends with the last entry on show, so this moves off that one too before
        // Modifie() is read.
        carnet.Table.PremierClick();
        if (carnet.Table.Modifie())
            return QStringLiteral("showing and storing the entries changed one");
        if (QString ecart = TextesRelus(carnet.Table); !ecart.isEmpty())
            return ecart;
        // Nothing counts as modified here, yet the comparison below needs a file written from the
        // table.
        carnet.Table.RemplacerFiches();
    } catch (const EInOutError &erreur) {
        return QStringLiteral("the load or the save failed: ") + erreur.Message();
    }
    QFile relu(chemin);
    if (!relu.open(QIODevice::ReadOnly))
        return QStringLiteral("the saved file cannot be read");
    const QByteArray ecrits = relu.readAll();
    // A file without a whole record loads as one blank entry, saved first.
    const QByteArray attendus = (octets.size() < TailleFiche ? QByteArray(TailleFiche, 0) : QByteArray()) + octets.toByteArray();
    // Ten bytes loaded, for example, must come back as TailleFiche zero bytes followed by those
    // ten.
    if (ecrits != attendus)
        return QStringLiteral("the %1 bytes saved differ from the %2 loaded").arg(ecrits.size()).arg(octets.size());
    return {};
}
