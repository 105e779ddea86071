// Holds the lock of the logbook given on the command line, as another copy
// of the program would: prints "pris" (or why not) and waits until its
// standard input closes or it is killed.

#include "VerrouCarnet.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: tient_verrou CARNET\n", stderr);
        return 2;
    }
    TVerrouCarnet verrou(QFile::decodeName(argv[1]));
    const TVerrouCarnet::TResultat resultat = verrou.Prendre();
    switch (resultat) {
    case TVerrouCarnet::Pris: std::puts("pris"); break;
    case TVerrouCarnet::DejaOuvert: std::puts("deja"); break;
    case TVerrouCarnet::AutreMachine: std::puts("autre machine"); break;
    case TVerrouCarnet::PasUnFichier: std::puts("pas un fichier"); break;
    case TVerrouCarnet::Impossible: std::puts("impossible"); break;
    }
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
