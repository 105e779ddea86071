// Runs the fuzz entry once on each file given, or each file of each folder
// given: the fuzz target stays built and checked where libFuzzer is not.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille);

namespace {

bool Essayer(const QString &chemin)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(chemin));
        return false;
    }
    const QByteArray octets = fichier.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(octets.constData()), static_cast<std::size_t>(octets.size()));
    return true;
}

}

int main(int argc, char **argv)
{
    int essais = 0;
    for (int i = 1; i < argc; ++i) {
        const QString chemin = QFile::decodeName(argv[i]);
        if (!QFileInfo(chemin).isDir()) {
            if (!Essayer(chemin))
                return 1;
            ++essais;
            continue;
        }
        QDirIterator fichiers(chemin, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (fichiers.hasNext()) {
            if (!Essayer(fichiers.next()))
                return 1;
            ++essais;
        }
    }
    std::printf("%d inputs loaded and saved back unchanged\n", essais);
    return essais > 0 ? 0 : 1;
}
