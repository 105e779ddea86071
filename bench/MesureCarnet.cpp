// Times the load and the save of a large logbook against what any program
// must pay for the same bytes, and reports the peak memory of each.
//
// Each measurement runs in a fresh process (this program started again with
// --mesure), so that no run inherits the memory or the pages of another:
// - the load against a plain read of the file into a freshly allocated
//   buffer of the same kind of pages (2 MB-aligned, huge pages advised, as
//   the load's table);
// - the save against the plain atomic replace: a new file, written,
//   fsync'd, renamed over the old one, and the folder fsync'd.
// The two of each pair run one after the other, in turns (the program
// first in odd rounds, the baseline first in even ones), after a sync. The
// file stays in the page cache: both read it from there.
//
// Usage: gravolin_bench [entries] [rounds] [folder]

#include "SupportVueFiche.h"
#include "TFiche.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using Horloge = std::chrono::steady_clock;

constexpr std::size_t GrandePage = std::size_t(2) << 20;
// The load advises huge pages from this size on; so does the baseline.
constexpr std::size_t SeuilGrandesPages = std::size_t(32) << 20;

[[noreturn]] void Echouer(const std::string &raison)
{
    std::fprintf(stderr, "gravolin_bench: %s\n", raison.c_str());
    std::exit(1);
}

double Secondes(const std::function<void()> &operation)
{
    const auto debut = Horloge::now();
    operation();
    return std::chrono::duration<double>(Horloge::now() - debut).count();
}

// Peak resident memory of this process, in bytes.
long long PicMemoire()
{
    std::ifstream etat("/proc/self/status");
    std::string ligne;
    while (std::getline(etat, ligne))
        if (ligne.rfind("VmHWM:", 0) == 0)
            return std::atoll(ligne.c_str() + 6) * 1024;
    return -1;
}

int Ouvrir(const std::string &chemin, int options)
{
    const int fd = ::open(chemin.c_str(), options | O_CLOEXEC, 0644);
    if (fd < 0)
        Echouer("open " + chemin);
    return fd;
}

void LireTout(const std::string &chemin, char *octets, std::size_t taille)
{
    const int fd = Ouvrir(chemin, O_RDONLY);
    std::size_t lu = 0;
    while (lu < taille) {
        const ssize_t n = ::read(fd, octets + lu, taille - lu);
        if (n <= 0)
            Echouer("read " + chemin);
        lu += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void FsyncChemin(const std::string &chemin, int options)
{
    const int fd = Ouvrir(chemin, options);
    if (::fsync(fd) != 0)
        Echouer("fsync " + chemin);
    ::close(fd);
}

// A buffer as the load's table is allocated: 2 MB-aligned, huge pages
// advised when large, not touched before the read fills it.
struct Tampon {
    explicit Tampon(std::size_t taille)
        : Octets(static_cast<char *>(::operator new((taille + GrandePage - 1) / GrandePage * GrandePage,
                                                    std::align_val_t{GrandePage})))
    {
        if (taille >= SeuilGrandesPages)
            ::madvise(Octets, (taille + GrandePage - 1) / GrandePage * GrandePage, MADV_HUGEPAGE);
    }
    ~Tampon() { ::operator delete(Octets, std::align_val_t{GrandePage}); }
    Tampon(const Tampon &) = delete;
    Tampon &operator=(const Tampon &) = delete;
    char *Octets;
};

// What any atomic save must do.
void RemplacementAtomique(const std::string &chemin, const std::string &dossier, const char *octets,
                          std::size_t taille)
{
    const std::string temporaire = chemin + ".tmp";
    const int fd = Ouvrir(temporaire, O_WRONLY | O_CREAT | O_TRUNC);
    std::size_t ecrit = 0;
    while (ecrit < taille) {
        const ssize_t n = ::write(fd, octets + ecrit, taille - ecrit);
        if (n <= 0)
            Echouer("write " + temporaire);
        ecrit += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        Echouer("fsync " + temporaire);
    ::close(fd);
    if (::rename(temporaire.c_str(), chemin.c_str()) != 0)
        Echouer("rename " + temporaire);
    FsyncChemin(dossier, O_RDONLY | O_DIRECTORY);
}

// Entries with texts of every length, as a long-kept logbook would have.
std::vector<char> CarnetAleatoire(int nombre)
{
    std::vector<char> octets(static_cast<std::size_t>(nombre) * TailleFiche);
    std::mt19937 hasard(1998);
    std::uniform_int_distribution<int> longueur(0, LongueurMaxTexte);
    std::uniform_int_distribution<int> lettre(' ', 'z');
    for (std::size_t champ = 0; champ < octets.size(); champ += 256) {
        octets[champ] = static_cast<char>(longueur(hasard));
        for (std::size_t i = 1; i < 256; ++i)
            octets[champ + i] = static_cast<char>(lettre(hasard));
    }
    return octets;
}

// One measurement, in this fresh process: prints its seconds and its peak
// memory. The file at chemin holds nombre entries.
int Mesurer(const std::string &quoi, const QString &chemin, int nombre)
{
    const std::string brut = QFile::encodeName(chemin).toStdString();
    const std::string dossier = QFile::encodeName(QFileInfo(chemin).absolutePath()).toStdString();
    const std::size_t taille = static_cast<std::size_t>(nombre) * TailleFiche;
    double secondes = 0;
    if (quoi == "lecture") {
        // Freed after the clock stops, as the load's table is.
        std::optional<Tampon> tampon;
        secondes = Secondes([&] {
            tampon.emplace(taille);
            LireTout(brut, tampon->Octets, taille);
        });
    } else if (quoi == "chargement") {
        TCarnetFactice carnet(chemin);
        secondes = Secondes([&] { carnet.Table.ChargerFiches(); });
        if (carnet.Table.NbFiches() != nombre)
            Echouer("the load found " + std::to_string(carnet.Table.NbFiches()) + " entries");
    } else if (quoi == "remplacement") {
        Tampon tampon(taille);
        LireTout(brut, tampon.Octets, taille);
        secondes = Secondes([&] { RemplacementAtomique(brut, dossier, tampon.Octets, taille); });
    } else if (quoi == "enregistrement") {
        TCarnetFactice carnet(chemin);
        carnet.Table.ChargerFiches();
        // A save with no change writes nothing: one edit makes it write all.
        carnet.Vue.Nom.Remplacer(carnet.Vue.Nom.Texte() + QStringLiteral("."));
        secondes = Secondes([&] { carnet.Table.EnregistrerFiches(); });
        if (QFile(chemin).size() != static_cast<qint64>(taille))
            Echouer("the save did not write the whole logbook");
    } else {
        Echouer("unknown measurement " + quoi);
    }
    std::printf("%.6f %lld\n", secondes, PicMemoire());
    return 0;
}

struct Resultat {
    double Secondes;
    long long Pic;
};

Resultat Lancer(const QString &quoi, const QString &chemin, int nombre)
{
    ::sync();
    QProcess mesure;
    mesure.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mesure.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--mesure"), quoi, chemin, QString::number(nombre)});
    if (!mesure.waitForFinished(-1) || mesure.exitStatus() != QProcess::NormalExit || mesure.exitCode() != 0)
        Echouer("the measurement " + quoi.toStdString() + " failed");
    const QList<QByteArray> mots = mesure.readAllStandardOutput().trimmed().split(' ');
    if (mots.size() != 2)
        Echouer("the measurement " + quoi.toStdString() + " printed nothing usable");
    return {mots[0].toDouble(), mots[1].toLongLong()};
}

struct Serie {
    std::vector<double> Valeurs;
    double Mediane() const
    {
        std::vector<double> v = Valeurs;
        std::sort(v.begin(), v.end());
        const std::size_t milieu = v.size() / 2;
        return v.size() % 2 ? v[milieu] : (v[milieu - 1] + v[milieu]) / 2;
    }
    double Min() const { return *std::min_element(Valeurs.begin(), Valeurs.end()); }
    double Max() const { return *std::max_element(Valeurs.begin(), Valeurs.end()); }
};

double Mo(long long octets)
{
    return static_cast<double>(octets) / 1e6;
}

}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--mesure")
        return Mesurer(argv[2], QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));

    const int nombre = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int tours = argc > 2 ? std::atoi(argv[2]) : 11;
    if (nombre < 1 || tours < 1)
        Echouer("usage: gravolin_bench [entries] [rounds] [folder]");
    QTemporaryDir dossier(argc > 3 ? QString::fromLocal8Bit(argv[3]) + "/gravolin-bench-XXXXXX"
                                   : QDir::tempPath() + "/gravolin-bench-XXXXXX");
    if (!dossier.isValid())
        Echouer("cannot make a temporary folder");
    // Each pair has its own logbook, of the same bytes: the save and its
    // baseline each replace a file of the same size.
    const QString carnet = dossier.filePath(QStringLiteral("peche.adr"));
    const QString copie = dossier.filePath(QStringLiteral("copie.adr"));
    {
        const std::vector<char> octets = CarnetAleatoire(nombre);
        for (const QString &chemin : {carnet, copie}) {
            QFile fichier(chemin);
            if (!fichier.open(QIODevice::WriteOnly)
                || fichier.write(octets.data(), static_cast<qint64>(octets.size())) != qint64(octets.size()))
                Echouer("cannot write " + chemin.toStdString());
        }
    }
    const long long taille = static_cast<long long>(nombre) * TailleFiche;
    std::printf("%d fiches, %.1f Mo, %d tours, dans %s ; chaque mesure dans un processus neuf\n", nombre, Mo(taille),
                tours, qPrintable(dossier.path()));
    std::printf("tour  lecture  chargement  ratio | remplacement  enregistrement  ratio\n");

    Serie lectures, chargements, remplacements, enregistrements, ratiosChargement, ratiosEnregistrement;
    long long picLecture = 0, picChargement = 0, picEnregistrement = 0;
    for (int tour = 1; tour <= tours; ++tour) {
        const bool programmeDAbord = tour % 2 == 1;
        Resultat lecture{}, chargement{}, remplacement{}, enregistrement{};
        if (programmeDAbord) {
            chargement = Lancer(QStringLiteral("chargement"), carnet, nombre);
            lecture = Lancer(QStringLiteral("lecture"), carnet, nombre);
            enregistrement = Lancer(QStringLiteral("enregistrement"), carnet, nombre);
            remplacement = Lancer(QStringLiteral("remplacement"), copie, nombre);
        } else {
            lecture = Lancer(QStringLiteral("lecture"), carnet, nombre);
            chargement = Lancer(QStringLiteral("chargement"), carnet, nombre);
            remplacement = Lancer(QStringLiteral("remplacement"), copie, nombre);
            enregistrement = Lancer(QStringLiteral("enregistrement"), carnet, nombre);
        }
        lectures.Valeurs.push_back(lecture.Secondes);
        chargements.Valeurs.push_back(chargement.Secondes);
        remplacements.Valeurs.push_back(remplacement.Secondes);
        enregistrements.Valeurs.push_back(enregistrement.Secondes);
        ratiosChargement.Valeurs.push_back(chargement.Secondes / lecture.Secondes);
        ratiosEnregistrement.Valeurs.push_back(enregistrement.Secondes / remplacement.Secondes);
        picLecture = std::max(picLecture, lecture.Pic);
        picChargement = std::max(picChargement, chargement.Pic);
        picEnregistrement = std::max(picEnregistrement, enregistrement.Pic);
        std::printf("%4d  %6.3fs  %8.3fs  %5.2f | %10.3fs  %12.3fs  %5.2f\n", tour, lecture.Secondes,
                    chargement.Secondes, ratiosChargement.Valeurs.back(), remplacement.Secondes,
                    enregistrement.Secondes, ratiosEnregistrement.Valeurs.back());
    }

    std::printf("\nmédianes : lecture %.3fs, chargement %.3fs ; remplacement atomique %.3fs, enregistrement %.3fs\n",
                lectures.Mediane(), chargements.Mediane(), remplacements.Mediane(), enregistrements.Mediane());
    std::printf("ratio chargement / lecture dans un tampon neuf : médiane %.2f (%.2f à %.2f)\n",
                ratiosChargement.Mediane(), ratiosChargement.Min(), ratiosChargement.Max());
    std::printf("ratio enregistrement / remplacement atomique   : médiane %.2f (%.2f à %.2f)\n",
                ratiosEnregistrement.Mediane(), ratiosEnregistrement.Min(), ratiosEnregistrement.Max());
    std::printf("pic mémoire (VmHWM) : lecture %.1f Mo, chargement %.1f Mo, chargement puis enregistrement %.1f Mo "
                "(fichier %.1f Mo)\n",
                Mo(picLecture), Mo(picChargement), Mo(picEnregistrement), Mo(taille));
    return 0;
}
