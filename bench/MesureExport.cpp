// gravolin-carnet against sqlite3 (Debian's command, a real database loading
// and writing the same data), side by side in one run:
// - import of a CSV of N rows into an empty logbook, against
//   sqlite3 new.db ".import --csv" of the same file into a new database;
// - export of the logbook as CSV and as JSON, against sqlite3 writing the
//   same rows with ".mode csv" and ".mode json".
// Each measurement is a fresh process of the real command, timed from its
// start to its end, with its peak memory; "sync" runs before
// each one so that no earlier write is paid by it. Rounds interleave the
// two (the program first in odd rounds, sqlite3 first in even ones).
//
// Usage: gravolin_bench_carnet [rows] [rounds] [folder]

#include "FichierFiches.h"
#include "TexteChamp.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

[[noreturn]] void Echouer(const std::string &raison)
{
    std::fprintf(stderr, "gravolin_bench_carnet: %s\n", raison.c_str());
    std::exit(1);
}

struct TMesure {
    double Secondes;
    double PicMo;
};

// GNU time, where installed, measures the peak memory of the command alone:
// a child made from this process would count this process's pages too.
const bool AvecTime = ::access("/usr/bin/time", X_OK) == 0;

// Runs argv to its end, its output to sortie (or /dev/null).
TMesure Executer(std::vector<std::string> argv, const std::string &sortie = "/dev/null")
{
    const std::string mesure = QDir::tempPath().toStdString() + "/gravolin-bench-time-" + std::to_string(::getpid());
    if (AvecTime)
        argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", mesure});
    ::sync();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char *> arguments;
    for (const std::string &argument : argv)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    const auto debut = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ) != 0)
        Echouer("cannot start " + argv[0]);
    int statut = 0;
    struct rusage usage {};
    if (::wait4(pid, &statut, 0, &usage) != pid)
        Echouer("wait4");
    const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
        Echouer(argv[0] + " " + argv[1] + " failed");
    if (!AvecTime)
        return {secondes, static_cast<double>(usage.ru_maxrss) / 1024.0};
    QFile resultat(QString::fromStdString(mesure));
    if (!resultat.open(QIODevice::ReadOnly))
        Echouer("no peak memory from /usr/bin/time");
    const double ko = resultat.readAll().trimmed().toDouble();
    resultat.remove();
    return {secondes, ko / 1024.0};
}

struct TSerie {
    std::vector<double> Valeurs;
    void Ajouter(double valeur) { Valeurs.push_back(valeur); }
    double Mediane() const
    {
        std::vector<double> v = Valeurs;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double Min() const { return *std::min_element(Valeurs.begin(), Valeurs.end()); }
    double Max() const { return *std::max_element(Valeurs.begin(), Valeurs.end()); }
};

// Entries as an angler fills them: every field used, accents, decimal
// commas, a few lines of results.
FichierFiches::TFiches Carnet(int nombre)
{
    FichierFiches::TFiches fiches(static_cast<std::size_t>(nombre));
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

struct TDuel {
    explicit TDuel(const char *nom) : Nom(nom) {}
    const char *Nom;
    TSerie Programme, Sqlite, Ratio;
    double PicProgramme = 0, PicSqlite = 0;

    void Noter(const TMesure &programme, const TMesure &sqlite)
    {
        Programme.Ajouter(programme.Secondes);
        Sqlite.Ajouter(sqlite.Secondes);
        Ratio.Ajouter(programme.Secondes / sqlite.Secondes);
        PicProgramme = std::max(PicProgramme, programme.PicMo);
        PicSqlite = std::max(PicSqlite, sqlite.PicMo);
    }
    void Afficher() const
    {
        std::printf("  %-11s gravolin-carnet %.3f s (%.3f à %.3f), sqlite3 %.3f s (%.3f à %.3f) ; "
                    "ratio médian %.2f (%.2f à %.2f) ; pic mémoire %.1f Mo contre %.1f Mo\n",
                    Nom, Programme.Mediane(), Programme.Min(), Programme.Max(), Sqlite.Mediane(), Sqlite.Min(),
                    Sqlite.Max(), Ratio.Mediane(), Ratio.Min(), Ratio.Max(), PicProgramme, PicSqlite);
    }
};

}

int main(int argc, char *argv[])
{
    const int nombre = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int tours = argc > 2 ? std::atoi(argv[2]) : 11;
    QTemporaryDir temporaire(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench-XXXXXX") : QString());
    if (nombre < 1 || tours < 1 || !temporaire.isValid())
        Echouer("usage: gravolin_bench_carnet [rows >= 1] [rounds >= 1] [writable folder]");
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        Echouer("sqlite3 is not installed (apt install sqlite3)");
    const auto chemin = [&temporaire](const char *nom) { return temporaire.filePath(QString::fromLatin1(nom)).toStdString(); };
    const std::string carnet = chemin("peche.adr"), csv = chemin("carnet.csv"), base = chemin("carnet.db");
    const std::string nouveau = chemin("nouveau.adr"), nouvelleBase = chemin("nouveau.db");
    const std::string programme = GRAVOLIN_CARNET;
    // The logbooks the runs remember stay in the scratch folder.
    qputenv("XDG_STATE_HOME", QFile::encodeName(temporaire.filePath(QStringLiteral("etat"))));

    FichierFiches::Enregistrer(QString::fromStdString(carnet), Carnet(nombre), {}, FichierFiches::ForcerRemplacement);
    // The comma file, which sqlite3's ".import --csv" reads.
    Executer({programme, "exporter", "--carnet", carnet, "--separateur", ",", "--sortie", csv});
    Executer({"sqlite3", base, ".import --csv " + csv + " fiches"});
    const auto taille = [](const std::string &f) { return static_cast<double>(QFile(QString::fromStdString(f)).size()) / 1e6; };
    std::printf("%d fiches : carnet %.1f Mo, CSV %.1f Mo, base sqlite3 %.1f Mo ; %d tours alternés, dans %s\n", nombre,
                taille(carnet), taille(csv), taille(base), tours, qPrintable(temporaire.path()));

    TDuel import("import"), exportCsv("export CSV"), exportJson("export JSON");
    const std::string sortieCsv = chemin("sortie.csv"), sortieJson = chemin("sortie.json");
    for (int tour = 1; tour <= tours; ++tour) {
        const bool programmeDAbord = tour % 2 == 1;
        const auto importer = [&] {
            QFile::remove(QString::fromStdString(nouveau));
            QDir(temporaire.filePath(QStringLiteral("sauvegardes"))).removeRecursively();
            return Executer({programme, "importer", csv, "--carnet", nouveau, "--nouveau-carnet"});
        };
        const auto importerSqlite = [&] {
            QFile::remove(QString::fromStdString(nouvelleBase));
            return Executer({"sqlite3", nouvelleBase, ".import --csv " + csv + " fiches"});
        };
        // Both write a new file each time: the program flushes an export to
        // disk only when it replaces an older file.
        const auto csvProgramme = [&] {
            QFile::remove(QString::fromStdString(sortieCsv));
            return Executer({programme, "exporter", "--carnet", carnet, "--separateur", ",", "--sortie", sortieCsv});
        };
        const auto csvSqlite = [&] {
            QFile::remove(QString::fromStdString(sortieCsv));
            return Executer({"sqlite3", base, ".headers on", ".mode csv", ".once " + sortieCsv, "select * from fiches"});
        };
        const auto jsonProgramme = [&] {
            QFile::remove(QString::fromStdString(sortieJson));
            return Executer({programme, "exporter", "--carnet", carnet, "--format", "json", "--sortie", sortieJson});
        };
        const auto jsonSqlite = [&] {
            QFile::remove(QString::fromStdString(sortieJson));
            return Executer({"sqlite3", base, ".mode json", ".once " + sortieJson, "select * from fiches"});
        };
        const auto duel = [programmeDAbord](TDuel &resultat, const auto &a, const auto &b) {
            TMesure ma{}, mb{};
            if (programmeDAbord) {
                ma = a();
                mb = b();
            } else {
                mb = b();
                ma = a();
            }
            resultat.Noter(ma, mb);
        };
        duel(import, importer, importerSqlite);
        duel(exportCsv, csvProgramme, csvSqlite);
        duel(exportJson, jsonProgramme, jsonSqlite);
        std::printf("tour %2d : import %.3f / %.3f s, CSV %.3f / %.3f s, JSON %.3f / %.3f s\n", tour,
                    import.Programme.Valeurs.back(), import.Sqlite.Valeurs.back(), exportCsv.Programme.Valeurs.back(),
                    exportCsv.Sqlite.Valeurs.back(), exportJson.Programme.Valeurs.back(),
                    exportJson.Sqlite.Valeurs.back());
        std::fflush(stdout);
    }
    std::printf("\nmédianes (plus petit à plus grand), gravolin-carnet contre sqlite3 :\n");
    import.Afficher();
    exportCsv.Afficher();
    exportJson.Afficher();
    std::printf("pic mémoire de l'import : %.1f Mo, pour un carnet de %.1f Mo\n", import.PicProgramme, taille(nouveau));
    return 0;
}
