// The logbook window's road to the disk, without a window, in a process of
// its own so that strace can make its system calls fail: opens the logbook
// as the window does, types one entry, then
//   enregistrer  saves, and on a failure writes the recovery copy;
//   reprise      first takes back the recovery copy it finds, then the same;
//   secours      writes the recovery copy alone.
// Writes to RAPPORT what the user would be told: "enregistre", "secours
// PATH", "sans-copie" or "lecture-echouee"; "enregistre sans-version" when
// the save said that the version before could not be kept.
// GRAVOLIN_ECHEC_ALLOCATION=N makes the first allocation of N bytes or
// more after the typing fail, as when memory runs out.

#include "SupportEchecAllocation.h"
#include "SupportVueFiche.h"

#include "CopieSecours.h"
#include "ECarnetIntrouvable.h"
#include "FichierFiches.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

namespace {

int Rapport(const char *chemin, const QByteArray &texte)
{
    // A failure not met on the way is not the report's.
    EchouerProchaineAllocation(0);
    QFile fichier(QFile::decodeName(chemin));
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(texte + '\n') != texte.size() + 1)
        return 3;
    return 0;
}

// The copy taken back, if any, is the one a new copy takes over.
QByteArray Secours(const TTableFiches &table, const std::optional<CopieSecours::TCopie> &reprise)
{
    const QString copie = table.EcrireSecours(reprise ? reprise->Chemin : QString());
    EchouerProchaineAllocation(0);
    return copie.isEmpty() ? QByteArray("sans-copie") : "secours " + QFile::encodeName(copie);
}

}

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fputs("usage: enregistreur_fenetre enregistrer|reprise|secours CARNET RAPPORT\n", stderr);
        return 2;
    }
    const char *mode = argv[1];
    TCarnetFactice fenetre(QFile::decodeName(argv[2]));
    TTableFiches &table = fenetre.Table;
    try {
        table.ChargerFiches();
    } catch (const ECarnetIntrouvable &) {
        return Rapport(argv[3], "lecture-echouee");
    } catch (...) {
    }
    if (table.LectureEchouee())
        return Rapport(argv[3], "lecture-echouee");

    std::optional<CopieSecours::TCopie> reprise;
    if (std::strcmp(mode, "reprise") == 0) {
        const QList<CopieSecours::TCopie> copies = CopieSecours::Lister(table.Carnet().Chemin());
        if (copies.isEmpty())
            return Rapport(argv[3], "sans-copie-a-reprendre");
        reprise = copies.front();
        try {
            table.Reprendre(FichierFiches::Charger(reprise->Chemin).Fiches, *reprise);
        } catch (...) {
            return Rapport(argv[3], "copie-illisible");
        }
    }

    table.DernierClick();
    table.SuivantClick();
    fenetre.Vue.Saisir({QStringLiteral("16/12/2026"), QStringLiteral("0,2"), QStringLiteral("Trois perches\r\nun sandre"),
                        QStringLiteral("Lac d'Annecy"), QStringLiteral("Brume")});
    table.MemoriserFiche();
    if (const qsizetype taille = qEnvironmentVariableIntValue("GRAVOLIN_ECHEC_ALLOCATION"); taille > 0)
        EchouerProchaineAllocation(static_cast<std::size_t>(taille));

    if (std::strcmp(mode, "secours") == 0)
        return Rapport(argv[3], Secours(table, reprise));
    try {
        table.EnregistrerFiches();
    } catch (...) {
        return Rapport(argv[3], Secours(table, reprise));
    }
    // What the copy held is in the logbook now, as the window does it.
    if (reprise) {
        try {
            CopieSecours::Supprimer(*reprise);
        } catch (const std::bad_alloc &) {
            return Rapport(argv[3], "enregistre copie-restee");
        }
    }
    if (table.Avertissements().testFlag(FichierFiches::TAvertissement::VersionPrecedenteNonGardee))
        return Rapport(argv[3], "enregistre sans-version");
    return Rapport(argv[3], "enregistre");
}
