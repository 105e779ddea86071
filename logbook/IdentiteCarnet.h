#pragma once

#include <QByteArray>
#include <QString>

// Which logbook a path names, and the one rule that names every file kept
// for it: its lock, its socket, its line among the remembered logbooks,
// its backups, the copy kept before a replacement, its recovery copies.
//
// Two paths to one logbook (a link to another drive, "./" or ".." in the
// path) give one identity, so that every guard looks after the same file.
// The path is the real one: symbolic links are followed as far as the path
// exists and the rest is kept as written, so that a link to a drive that is
// not mounted keeps the key it has when the drive is there. The file name
// is kept whole: "peche.adr" and "peche.bak" are two logbooks.
//
// Only the path is a key. A device and inode would tell two open files
// apart, but change with every save and every restored copy.
class TIdentiteCarnet {
public:
    TIdentiteCarnet() = default;
    // Looks at the file system to follow the links of chemin.
    explicit TIdentiteCarnet(const QString &chemin);

    const QString &Dossier() const { return Dossier_; }
    const QString &Nom() const { return Nom_; }
    QString Chemin() const;
    // The path, percent-encoded: one word on a line, whatever the name.
    QByteArray Cle() const;

    // ".peche.adr.lock" beside the logbook.
    QString CheminVerrou() const;
    // The folder of the versions kept, beside the logbook.
    QString DossierSauvegardes() const;
    // What every name of a file kept for this logbook starts with,
    // "peche.adr.": a name no other logbook's files can have.
    QString Radical() const;
    // sauvegardes/peche.adr.avant-remplacement.adr
    QString CheminAvantRemplacement() const;

    bool operator==(const TIdentiteCarnet &) const = default;

private:
    QString Dossier_;
    QString Nom_;
};
