#pragma once

#include "CellulesLues.h"
#include "LignesImport.h"

#include <QXmlStreamReader>

#include <memory>
#include <optional>

class QuaZip;
class QuaZipFile;

// The first sheet of an OpenDocument spreadsheet, from its content.xml as
// it is unpacked (see LecteurTableur.h).
class TLecteurOds : public TLignesImport {
public:
    // zip is open on the workbook and stays so while this reads.
    explicit TLecteurOds(QuaZip &zip);
    ~TLecteurOds() override;

    bool Lire(TLigne &ligne) override;
    qsizetype LignesAuPlus() override { return 0; }
    QStringList Conversions() const override { return Cellules_.Conversions(); }

private:
    // The next row that holds anything; false after the sheet.
    bool LireLigne();
    void LireCellule();
    QString LireTexte();
    void LireParagraphe(QString &texte);
    void FinDeFeuille();
    [[noreturn]] void Refuser(const QString &raison) const;

    std::unique_ptr<QuaZipFile> Contenu_;
    QXmlStreamReader Xml_;
    TCellulesLues Cellules_;
    qint64 Ligne_ = 0;           // rows of the sheet read so far
    qint64 Repetitions_ = 0;     // copies of the last row still to give
    qsizetype Largeur_ = 0;      // the header's
    bool DansFeuille_ = false;
    bool Fini_ = false;
};
