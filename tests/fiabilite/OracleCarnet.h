#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <sys/types.h>
#include <vector>

// What the random sequences check after each step, read from the disk with
// plain POSIX calls and the record format alone: never the program's own
// reading, listing or naming of its files, so that a fault in those cannot
// hide itself.
namespace OracleCarnet {

// A whole file, by its SHA-1: two versions are the same when their bytes are.
using TCondensat = QByteArray;

// Reads files, remembering each one's digest by inode, size and times: a
// file not written since it was last read is not read again.
class TLecteur {
public:
    // The file's bytes, or nothing when it is absent or not a regular file.
    std::optional<QByteArray> Octets(const QString &chemin) const;
    std::optional<TCondensat> Condensat(const QString &chemin);
    // Path → digest of each regular file of the folder (not below it).
    std::map<QString, TCondensat> Dossier(const QString &dossier);

private:
    struct TCle {
        dev_t Disque;
        ino_t Inode;
        off_t Taille;
        long long Modifie;
        long long Change;
        bool operator==(const TCle &) const = default;
    };
    std::map<QString, std::pair<TCle, TCondensat>> Connus_;
};

// The hidden files a writer of the program left in the folder, by name
// (".peche.adr.gravolin-XXXXXX"): what it writes before its rename.
QStringList TemporairesEcrivain(const QString &dossier);

// The five counted texts of each whole record, then the bytes after the last.
struct TTextes {
    std::vector<std::array<QByteArray, 5>> Fiches;
    QByteArray Reste;
    bool operator==(const TTextes &) const = default;
};
TTextes Textes(const QByteArray &octets);

// A record from five texts (each at most 255 bytes), zeros after them.
QByteArray Fiche(const std::array<QByteArray, 5> &textes);

}
