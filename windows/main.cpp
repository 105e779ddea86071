#include "Demarrage.h"

// Hands the command line to Demarrer, whose result becomes the exit code.
int main(int argc, char **argv)
{
    return Demarrer(argc, argv);
}
