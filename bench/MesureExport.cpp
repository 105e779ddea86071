// Times gravolin-carnet's export and import of a large logbook against a
// load and a save of the same logbook, in the same run.
// Usage: gravolin_bench_carnet [entries] [rounds] [folder]

#include "BilanCarnet.h"
#include "TexteChamp.h"
#include "CsvCarnet.h"
#include "FichierFiches.h"
#include "ImportCarnet.h"
#include "JsonCarnet.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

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

struct TOperation {
    const char *Nom;
    const char *Note;
    std::function<void()> Faire;
    std::vector<TTemps> Temps;
};

TTemps Mesurer(const std::function<void()> &operation)
{
    // The previous operation's writes are flushed outside the timing.
    ::sync();
    const auto debut = std::chrono::steady_clock::now();
    const std::clock_t debutProcesseur = std::clock();
    operation();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count(),
            static_cast<double>(std::clock() - debutProcesseur) / CLOCKS_PER_SEC};
}

// The median, then the smallest and the largest.
struct TResume {
    double Mediane, Min, Max;
};

TResume Resumer(std::vector<double> valeurs)
{
    std::sort(valeurs.begin(), valeurs.end());
    const std::size_t n = valeurs.size();
    const double mediane = n % 2 == 1 ? valeurs[n / 2] : (valeurs[n / 2 - 1] + valeurs[n / 2]) / 2;
    return {mediane, valeurs.front(), valeurs.back()};
}

void Afficher(const TOperation &operation)
{
    std::vector<double> reels, processeur;
    for (const TTemps &temps : operation.Temps) {
        reels.push_back(temps.Reel);
        processeur.push_back(temps.Processeur);
    }
    const TResume r = Resumer(reels), p = Resumer(processeur);
    std::printf("  %-15s %7.3f s (%.3f à %.3f), processeur %7.3f s (%.3f à %.3f)%s\n", operation.Nom, r.Mediane,
                r.Min, r.Max, p.Mediane, p.Min, p.Max, operation.Note);
}

// Entries as an angler fills them: every field used, accents, a few lines
// of results.
std::vector<TFiche> Carnet(int nombre)
{
    std::vector<TFiche> fiches(static_cast<std::size_t>(nombre));
    for (int i = 0; i < nombre; ++i) {
        TFiche &fiche = fiches[static_cast<std::size_t>(i)];
        TexteChamp::Ecrire(fiche.Nom, QStringLiteral("%1/06/2026").arg(i % 28 + 1));
        TexteChamp::Ecrire(fiche.Prenom, QStringLiteral("0,%1 g/l").arg(i % 10));
        TexteChamp::Ecrire(fiche.Adresse, QStringLiteral("%1 truites\r\nune brème, « belle »\r\nrelâchées").arg(i % 7));
        TexteChamp::Ecrire(fiche.Telephone, QStringLiteral("Étang n° %1").arg(i));
        TexteChamp::Ecrire(fiche.EMail, QStringLiteral("Ensoleillé ; vent d'ouest"));
    }
    return fiches;
}

void Ecrire(const QString &chemin, const QByteArray &octets)
{
    QFile sortie(chemin);
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(octets) != octets.size())
        std::abort();
}

}

int main(int argc, char *argv[])
{
    const int nombre = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int tours = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dossierTemporaire(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench-XXXXXX")
                                             : QString());
    if (nombre < 1 || tours < 1 || !dossierTemporaire.isValid()) {
        std::fprintf(stderr, "gravolin_bench_carnet: [fiches >= 1] [tours >= 1] [dossier inscriptible]\n");
        return 1;
    }
    const QString carnet = dossierTemporaire.filePath(QStringLiteral("peche.adr"));
    const QString csv = dossierTemporaire.filePath(QStringLiteral("carnet.csv"));
    const QString json = dossierTemporaire.filePath(QStringLiteral("carnet.json"));
    const QString copie = dossierTemporaire.filePath(QStringLiteral("copie.adr"));
    FichierFiches::Enregistrer(carnet, Carnet(nombre), {}, FichierFiches::ForcerRemplacement);
    const FichierFiches::TFiches fiches = FichierFiches::Charger(carnet).Fiches;
    const QByteArray octetsCsv = CsvCarnet::Ecrire(fiches, u';');

    // One of each per round, in turn: a slow spell of the machine falls on
    // every operation alike.
    std::vector<TOperation> operations;
    operations.push_back({"chargement", "", [&] { (void)FichierFiches::Charger(carnet); }, {}});
    operations.push_back({"enregistrement", "", [&] {
        FichierFiches::Enregistrer(copie, fiches, {}, FichierFiches::ForcerRemplacement);
    }, {}});
    operations.push_back({"export CSV", "  chargement compris", [&] {
        Ecrire(csv, CsvCarnet::Ecrire(BilanCarnet::ChargerCarnet(carnet), u';'));
    }, {}});
    operations.push_back({"export JSON", "  chargement compris", [&] {
        Ecrire(json, JsonCarnet::Ecrire(BilanCarnet::ChargerCarnet(carnet)));
    }, {}});
    operations.push_back({"import CSV", "  enregistrement compris", [&] {
        QFile::remove(copie);
        (void)ImportCarnet::ImporterCsv(copie, octetsCsv);
    }, {}});
    for (int i = 0; i < tours; ++i)
        for (TOperation &operation : operations)
            operation.Temps.push_back(Mesurer(operation.Faire));

    std::printf("%d fiches (%lld octets, CSV de %lld octets), médiane de %d tours (plus petit à plus grand) :\n",
                nombre, static_cast<long long>(nombre) * TailleFiche, static_cast<long long>(octetsCsv.size()), tours);
    for (const TOperation &operation : operations)
        Afficher(operation);
    return 0;
}
