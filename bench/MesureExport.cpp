// Times gravolin-carnet's export and import of a large logbook against a
// load and a save of the same logbook, in the same run.
// Usage: gravolin_bench_carnet [entries] [rounds] [folder]

#include "BilanCarnet.h"
#include "ChampFiche.h"
#include "CsvCarnet.h"
#include "FichierFiches.h"
#include "ImportCarnet.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

struct TTemps {
    double Reel;
    double Processeur; // what the machine's other work does not change
};

TTemps Mesurer(const std::function<void()> &operation)
{
    const auto debut = std::chrono::steady_clock::now();
    const std::clock_t debutProcesseur = std::clock();
    operation();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count(),
            static_cast<double>(std::clock() - debutProcesseur) / CLOCKS_PER_SEC};
}

TTemps MeilleurTemps(int tours, const std::function<void()> &operation)
{
    TTemps meilleur = Mesurer(operation);
    for (int i = 1; i < tours; ++i) {
        const TTemps temps = Mesurer(operation);
        meilleur = {std::min(meilleur.Reel, temps.Reel), std::min(meilleur.Processeur, temps.Processeur)};
    }
    return meilleur;
}

void Afficher(const char *nom, TTemps temps, const char *note)
{
    std::printf("  %-15s %7.3f s (processeur %7.3f s)%s\n", nom, temps.Reel, temps.Processeur, note);
}

// Entries as an angler fills them: every field used, accents, a few lines
// of results.
std::vector<TFiche> Carnet(int nombre)
{
    std::vector<TFiche> fiches(static_cast<std::size_t>(nombre));
    for (int i = 0; i < nombre; ++i) {
        TFiche &fiche = fiches[static_cast<std::size_t>(i)];
        ChampFiche::Ecrire(fiche.Nom, QStringLiteral("%1/06/2026").arg(i % 28 + 1));
        ChampFiche::Ecrire(fiche.Prenom, QStringLiteral("0,%1 g/l").arg(i % 10));
        ChampFiche::Ecrire(fiche.Adresse, QStringLiteral("%1 truites\r\nune brème, « belle »\r\nrelâchées").arg(i % 7));
        ChampFiche::Ecrire(fiche.Telephone, QStringLiteral("Étang n° %1").arg(i));
        ChampFiche::Ecrire(fiche.EMail, QStringLiteral("Ensoleillé ; vent d'ouest"));
    }
    return fiches;
}

}

int main(int argc, char *argv[])
{
    const int nombre = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int tours = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dossierTemporaire(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench-XXXXXX")
                                             : QString());
    if (nombre < 1 || tours < 1 || !dossierTemporaire.isValid()) {
        std::fprintf(stderr, "gravolin_bench_carnet: [fiches >= 1] [tours >= 1] [dossier inscriptible]\n");
        return 1;
    }
    const QString carnet = dossierTemporaire.filePath(QStringLiteral("peche.adr"));
    const QString csv = dossierTemporaire.filePath(QStringLiteral("carnet.csv"));
    const QString copie = dossierTemporaire.filePath(QStringLiteral("copie.adr"));
    FichierFiches::Enregistrer(carnet, Carnet(nombre), FichierFiches::ForcerRemplacement);

    const TTemps chargement = MeilleurTemps(tours, [&] { (void)FichierFiches::Charger(carnet); });
    const FichierFiches::TFiches fiches = FichierFiches::Charger(carnet).Fiches;
    const TTemps enregistrement = MeilleurTemps(tours, [&] { FichierFiches::Enregistrer(copie, fiches, FichierFiches::ForcerRemplacement); });
    const TTemps exportation = MeilleurTemps(tours, [&] {
        QFile sortie(csv);
        if (!sortie.open(QIODevice::WriteOnly) || sortie.write(CsvCarnet::Ecrire(BilanCarnet::ChargerCarnet(carnet), u';')) < 0)
            std::abort();
    });
    QFile lecture(csv);
    if (!lecture.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray octets = lecture.readAll();
    const TTemps importation = MeilleurTemps(tours, [&] {
        QFile::remove(copie);
        (void)ImportCarnet::ImporterCsv(copie, octets);
    });

    std::printf("%d fiches (%lld octets, CSV de %lld octets), meilleur de %d tours :\n", nombre,
                static_cast<long long>(nombre) * TailleFiche, static_cast<long long>(octets.size()), tours);
    Afficher("chargement", chargement, "");
    Afficher("enregistrement", enregistrement, "");
    Afficher("export CSV", exportation, "  chargement compris");
    Afficher("import CSV", importation, "  enregistrement compris");
    return 0;
}
