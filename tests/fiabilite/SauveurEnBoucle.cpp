// Saves the logbook given on the command line over and over, each time
// replacing the known logbook it finds with the other one, until it is
// killed or has made the number of saves given after the path.
// Prints "pret" before the first save and one "s" after each save, so that
// whoever kills it knows which saves were complete; after a given number of
// saves, prints "duree" and the microseconds they took.

#include "CarnetsConnus.h"
#include "EInOutError.h"
#include "FichierFiches.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: sauveur_en_boucle CHEMIN [NOMBRE]\n", stderr);
        return 2;
    }
    const QString chemin = QFile::decodeName(argv[1]);
    const long limite = argc > 2 ? std::atol(argv[2]) : -1;
    const auto court = CarnetsConnus::Court();
    const auto lng = CarnetsConnus::Long();
    const QByteArray octetsCourt = CarnetsConnus::Octets(court);
    const QByteArray octetsLong = CarnetsConnus::Octets(lng);

    std::fputs("pret\n", stdout);
    std::fflush(stdout);
    const auto debut = std::chrono::steady_clock::now();
    try {
        for (long n = 0; limite < 0 || n < limite; ++n) {
            const auto lues = FichierFiches::Charger(chemin);
            if (lues.Empreinte.Absent) {
                std::fputs("logbook missing\n", stderr);
                return 3;
            }
            const QByteArray octets = CarnetsConnus::Octets(lues.Fiches);
            if (octets != octetsCourt && octets != octetsLong) {
                std::fputs("logbook is neither known logbook\n", stderr);
                return 4;
            }
            FichierFiches::Enregistrer(chemin, octets == octetsCourt ? std::span<const TFiche>(lng) : std::span<const TFiche>(court), {},
                                       lues.Empreinte);
            std::fputs("s\n", stdout);
            std::fflush(stdout);
        }
    } catch (const EInOutError &erreur) {
        std::fprintf(stderr, "%s\n", erreur.what());
        return 5;
    }
    const auto duree = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - debut);
    std::printf("duree %lld\n", static_cast<long long>(duree.count()));
    return 0;
}
