// libFuzzer entry: any bytes as a logbook file must load, and must come
// back unchanged through the fields and a save.

#include "AllerRetour.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille)
{
    const QString ecart = VerifierAllerRetour(
        QByteArrayView(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille)));
    if (!ecart.isEmpty()) {
        std::fprintf(stderr, "round trip broken: %s\n", qPrintable(ecart));
        std::abort();
    }
    return 0;
}
