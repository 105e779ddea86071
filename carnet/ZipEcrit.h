#pragma once

#include "FluxSortie.h"

#include <QIODevice>
#include <QString>

#include <memory>

class QuaZip;
class QuaZipFile;

// A zip archive written onto an export's flux, one member after the other,
// as the spreadsheet formats are made: nothing of a member is held beyond
// what zlib needs. The flux is never sought back (each member's sizes
// follow its data), so a pipe does as well as a file. Throws ERefusCarnet.
class TZipEcrit {
public:
    explicit TZipEcrit(TFlux &flux);
    ~TZipEcrit();
    TZipEcrit(const TZipEcrit &) = delete;
    TZipEcrit &operator=(const TZipEcrit &) = delete;

    // The member's device, valid until the next call; stocke is for what a
    // reader must find uncompressed (ODF's mimetype).
    QIODevice &Membre(const QString &nom, bool stocke = false);
    void Ecrire(const QString &nom, const QByteArray &octets, bool stocke = false);
    // Closes the archive; nothing of it is complete before.
    void Terminer();

private:
    void FermerMembre();
    void Verifier();

    std::unique_ptr<QIODevice> Appareil_;
    std::unique_ptr<QuaZip> Zip_;
    std::unique_ptr<QuaZipFile> Membre_;
};
