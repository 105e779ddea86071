// Runs the fuzz entry once on each file given, or each file of each folder
// given: the fuzz target stays built and checked where libFuzzer is not.
// With "--mutations N" first, it then runs N inputs made from those files by
// small random edits (seeded, the same at every run): a bounded fuzzing
// without clang, for CI.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <csignal>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille);

namespace {

// The input being tried, written out when the entry aborts on it: an edit
// that fails exists nowhere else.
const QByteArray *EnCours = nullptr;

void DireEntree(int)
{
    static const char chiffres[] = "0123456789abcdef";
    const char titre[] = "failing input (hex): ";
    if (write(STDERR_FILENO, titre, sizeof titre - 1) < 0)
        return;
    for (const char octet : *EnCours) {
        const char hex[2] = {chiffres[(octet >> 4) & 15], chiffres[octet & 15]};
        if (write(STDERR_FILENO, hex, 2) < 0)
            return;
    }
    if (write(STDERR_FILENO, "\n", 1) < 0)
        return;
}

void Essayer(const QByteArray &octets)
{
    EnCours = &octets;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(octets.constData()), static_cast<std::size_t>(octets.size()));
}

// Bytes that change how a file is read: quotes, separators, line ends,
// byte-order marks, starts of multi-byte sequences.
constexpr char Marquants[] = {'"', ';', ',', '\t', '\r', '\n', '\0', '\xef', '\xbb', '\xbf', '\xff', '\xfe', '\xc3', '\xe9', '\x80'};

QByteArray Muter(QByteArray octets, const std::vector<QByteArray> &graines, std::mt19937 &hasard)
{
    auto entre = [&](qsizetype n) { return static_cast<qsizetype>(hasard() % static_cast<std::uint32_t>(n)); };
    const qsizetype retouches = 1 + entre(4);
    for (qsizetype r = 0; r < retouches; ++r) {
        const qsizetype ici = octets.isEmpty() ? 0 : entre(octets.size());
        switch (entre(5)) {
        case 0:
            if (!octets.isEmpty())
                octets[ici] = static_cast<char>(hasard());
            break;
        case 1:
            octets.insert(ici, Marquants[entre(sizeof Marquants)]);
            break;
        case 2:
            if (!octets.isEmpty())
                octets.remove(ici, 1 + entre(std::min<qsizetype>(8, octets.size() - ici)));
            break;
        case 3:
            octets.insert(ici, octets.mid(ici, 1 + entre(16)));
            break;
        default: {
            const QByteArray &autre = graines[static_cast<std::size_t>(entre(qsizetype(graines.size())))];
            octets.insert(ici, autre.mid(entre(autre.size() + 1), 1 + entre(32)));
        }
        }
    }
    return octets;
}

}

int main(int argc, char **argv)
{
    int premier = 1;
    long mutations = 0;
    if (argc > 2 && QByteArrayView(argv[1]) == "--mutations") {
        mutations = std::strtol(argv[2], nullptr, 10);
        premier = 3;
    }
    std::signal(SIGABRT, DireEntree);
    std::vector<QByteArray> graines;
    for (int i = premier; i < argc; ++i) {
        const QString chemin = QFile::decodeName(argv[i]);
        QStringList fichiers{chemin};
        if (QFileInfo(chemin).isDir()) {
            fichiers.clear();
            QDirIterator parcours(chemin, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (parcours.hasNext())
                fichiers << parcours.next();
            fichiers.sort();
        }
        for (const QString &nom : fichiers) {
            QFile fichier(nom);
            if (!fichier.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(nom));
                return 1;
            }
            graines.push_back(fichier.readAll());
            Essayer(graines.back());
        }
    }
    if (graines.empty())
        return 1;
    std::mt19937 hasard(25);
    QByteArray entree;
    for (long n = 0; n < mutations; ++n) {
        // Back to a seed now and then, so that edits do not pile up for ever.
        if (n % 64 == 0)
            entree = graines[hasard() % graines.size()];
        entree = Muter(entree, graines, hasard);
        Essayer(entree);
    }
    std::printf("%zu inputs and %ld edits of them checked\n", graines.size(), mutations);
    return 0;
}
