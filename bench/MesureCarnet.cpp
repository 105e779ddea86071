// Times the load and the save of a large logbook against a plain read and a
// plain write-and-flush of the same bytes, in the same run, and reports the
// peak memory of each. Usage: gravolin_bench [entries] [rounds] [folder]

#include "SupportVueFiche.h"
#include "TFiche.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Horloge = std::chrono::steady_clock;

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

double Mediane(std::vector<double> valeurs)
{
    std::sort(valeurs.begin(), valeurs.end());
    const std::size_t milieu = valeurs.size() / 2;
    return valeurs.size() % 2 ? valeurs[milieu] : (valeurs[milieu - 1] + valeurs[milieu]) / 2;
}

// Peak resident memory of the process since the last reset, in bytes.
long long PicMemoire()
{
    std::ifstream etat("/proc/self/status");
    std::string ligne;
    while (std::getline(etat, ligne))
        if (ligne.rfind("VmHWM:", 0) == 0)
            return std::atoll(ligne.c_str() + 6) * 1024;
    return -1;
}

// Lets the next PicMemoire() measure from the memory in use now.
bool RemettreAZeroPic()
{
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    return static_cast<bool>(refs.flush());
}

int Ouvrir(const std::string &chemin, int options)
{
    const int fd = ::open(chemin.c_str(), options | O_CLOEXEC, 0644);
    if (fd < 0)
        Echouer("open " + chemin);
    return fd;
}

// The baseline read: read() until the buffer is full.
void LectureSimple(const std::string &chemin, char *octets, std::size_t taille)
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

// The baseline write: truncate, write() until done, fsync.
void EcritureSimple(const std::string &chemin, const char *octets, std::size_t taille)
{
    const int fd = Ouvrir(chemin, O_WRONLY | O_CREAT | O_TRUNC);
    std::size_t ecrit = 0;
    while (ecrit < taille) {
        const ssize_t n = ::write(fd, octets + ecrit, taille - ecrit);
        if (n <= 0)
            Echouer("write " + chemin);
        ecrit += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        Echouer("fsync " + chemin);
    ::close(fd);
}

// What any atomic save must do: a new file, written and flushed, renamed
// over the old one, and the folder flushed.
void EcritureAtomiqueSimple(const std::string &chemin, const std::string &dossier, const char *octets,
                            std::size_t taille)
{
    const std::string temporaire = chemin + ".tmp";
    EcritureSimple(temporaire, octets, taille);
    if (::rename(temporaire.c_str(), chemin.c_str()) != 0)
        Echouer("rename " + temporaire);
    const int fd = Ouvrir(dossier, O_RDONLY | O_DIRECTORY);
    if (::fsync(fd) != 0)
        Echouer("fsync " + dossier);
    ::close(fd);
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

double Mo(long long octets)
{
    return static_cast<double>(octets) / 1e6;
}

}

int main(int argc, char **argv)
{
    const int nombre = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int tours = argc > 2 ? std::atoi(argv[2]) : 11;
    if (nombre < 1 || tours < 1)
        Echouer("usage: gravolin_bench [entries] [rounds] [folder]");
    QTemporaryDir dossier(argc > 3 ? QString::fromLocal8Bit(argv[3]) + "/gravolin-bench-XXXXXX"
                                   : QDir::tempPath() + "/gravolin-bench-XXXXXX");
    if (!dossier.isValid())
        Echouer("cannot make a temporary folder");
    const QString carnet = dossier.filePath(QStringLiteral("peche.adr"));
    const std::string carnetBrut = QFile::encodeName(carnet).toStdString();
    const std::string copieBrute = QFile::encodeName(dossier.filePath(QStringLiteral("copie.adr"))).toStdString();
    const std::string atomiqueBrut =
        QFile::encodeName(dossier.filePath(QStringLiteral("atomique.adr"))).toStdString();
    const std::string dossierBrut = QFile::encodeName(dossier.path()).toStdString();
    const std::size_t taille = static_cast<std::size_t>(nombre) * TailleFiche;

    {
        const std::vector<char> octets = CarnetAleatoire(nombre);
        EcritureSimple(carnetBrut, octets.data(), taille);
        // Like the save, which replaces the logbook, the baseline write
        // always replaces a file of the same size.
        EcritureSimple(copieBrute, octets.data(), taille);
        EcritureSimple(atomiqueBrut, octets.data(), taille);
    }

    std::printf("%d fiches, %.1f Mo (%zu octets), %d tours, dans %s\n", nombre, Mo(static_cast<long long>(taille)),
                taille, tours, qPrintable(dossier.path()));
    std::printf("tour  lecture  (neuf)  chargement  ratio | écriture+fsync (atomique)  enregistrement  ratio\n");

    std::vector<double> lectures, lecturesNeuves, chargements, ecritures, ecrituresAtomiques, enregistrements;
    std::vector<double> ratiosChargement, ratiosChargementNeuf, ratiosEnregistrement, ratiosEnregistrementAtomique;
    long long picChargement = 0;
    long long picEnregistrement = 0;
    bool picMesure = true;
    CarnetFactice carnetFactice(carnet);
    for (int tour = 1; tour <= tours; ++tour) {
        {
            // The strict baseline: pure input and output, the buffer already
            // in memory.
            auto octets = std::make_unique_for_overwrite<char[]>(taille);
            std::memset(octets.get(), 0, taille);
            lectures.push_back(Secondes([&] { LectureSimple(carnetBrut, octets.get(), taille); }));
            ::sync();
            ecritures.push_back(Secondes([&] { EcritureSimple(copieBrute, octets.get(), taille); }));
            ::sync();
            ecrituresAtomiques.push_back(
                Secondes([&] { EcritureAtomiqueSimple(atomiqueBrut, dossierBrut, octets.get(), taille); }));
        }
        // The read as a program that starts without the memory does it.
        lecturesNeuves.push_back(Secondes([&] {
            auto octets = std::make_unique_for_overwrite<char[]>(taille);
            LectureSimple(carnetBrut, octets.get(), taille);
        }));

        picMesure = RemettreAZeroPic() && picMesure;
        chargements.push_back(Secondes([&] { carnetFactice.Table.ChargerFiches(); }));
        picChargement = std::max(picChargement, PicMemoire());
        if (carnetFactice.Table.NbFiches() != nombre)
            Echouer("the load found " + std::to_string(carnetFactice.Table.NbFiches()) + " entries");

        ::sync();
        picMesure = RemettreAZeroPic() && picMesure;
        enregistrements.push_back(Secondes([&] { carnetFactice.Table.EnregistrerFiches(); }));
        picEnregistrement = std::max(picEnregistrement, PicMemoire());
        if (QFile(carnet).size() != static_cast<qint64>(taille))
            Echouer("the save did not write the whole logbook");

        ratiosChargement.push_back(chargements.back() / lectures.back());
        ratiosChargementNeuf.push_back(chargements.back() / lecturesNeuves.back());
        ratiosEnregistrement.push_back(enregistrements.back() / ecritures.back());
        ratiosEnregistrementAtomique.push_back(enregistrements.back() / ecrituresAtomiques.back());
        std::printf("%4d  %6.3fs %6.3fs  %8.3fs  %5.2f | %8.3fs  %8.3fs    %8.3fs      %5.2f\n", tour,
                    lectures.back(), lecturesNeuves.back(), chargements.back(), ratiosChargement.back(),
                    ecritures.back(), ecrituresAtomiques.back(), enregistrements.back(), ratiosEnregistrement.back());
    }

    const long long fichier = static_cast<long long>(taille);
    std::printf("\nmédianes : lecture %.3fs (tampon neuf %.3fs), chargement %.3fs ; écriture+fsync %.3fs "
                "(atomique %.3fs), enregistrement %.3fs\n",
                Mediane(lectures), Mediane(lecturesNeuves), Mediane(chargements), Mediane(ecritures),
                Mediane(ecrituresAtomiques), Mediane(enregistrements));
    std::printf("ratio chargement / lecture simple          : %.2f (médiane des tours ; objectif <= 1,5)\n",
                Mediane(ratiosChargement));
    std::printf("ratio chargement / lecture dans un tampon neuf : %.2f\n", Mediane(ratiosChargementNeuf));
    std::printf("ratio enregistrement / écriture+fsync      : %.2f (médiane des tours ; objectif <= 1,5)\n",
                Mediane(ratiosEnregistrement));
    std::printf("ratio enregistrement / écriture atomique simple : %.2f\n", Mediane(ratiosEnregistrementAtomique));
    std::printf("pic mémoire (VmHWM) pendant le chargement  : %.1f Mo = fichier + %.1f Mo\n", Mo(picChargement),
                Mo(picChargement - fichier));
    std::printf("pic mémoire (VmHWM) pendant l'enregistrement : %.1f Mo = fichier + %.1f Mo (objectif <= +40 Mo)\n",
                Mo(picEnregistrement), Mo(picEnregistrement - fichier));
    if (!picMesure)
        std::printf("(attention : /proc/self/clear_refs refusé, les pics comptent aussi la préparation)\n");
    return 0;
}
