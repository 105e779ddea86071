#pragma once

#include "CellulesLues.h"
#include "LignesImport.h"

#include <QHash>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

class QuaZip;
class QuaZipFile;

// The first sheet of an Office Open XML workbook (see LecteurTableur.h):
// the workbook's small parts are read first (its sheets, the shared
// strings, which cell formats are dates), then the sheet as it is unpacked.
class TLecteurXlsx : public TLignesImport {
public:
    // zip is open on the workbook and stays so while this reads.
    explicit TLecteurXlsx(QuaZip &zip);
    ~TLecteurXlsx() override;

    bool Lire(TLigne &ligne) override;
    qsizetype LignesAuPlus() override { return 0; }
    QStringList Conversions() const override { return Cellules_.Conversions(); }

private:
    QString LireClasseur();
    QHash<QString, QString> LireRelations(const QString &partie, QString &chaines, QString &styles);
    void LireStyles(const QString &partie);
    void LireChaines(const QString &partie);
    void Ouvrir(const QString &partie);
    void LireCellule();
    QString LireTexteRiche();
    QString Valeur(qint64 colonne, QStringView type, std::size_t format, const QString &v);
    [[noreturn]] void Refuser(const QString &raison) const;

    QuaZip &Zip_;
    std::unique_ptr<QuaZipFile> Partie_;
    QXmlStreamReader Xml_;
    QString NomPartie_;
    TCellulesLues Cellules_;
    std::vector<QString> Chaines_;
    std::vector<bool> FormatsDate_; // by cell format (s="N")
    bool Depuis1904_ = false;
    qint64 Ligne_ = 0;
    qsizetype Largeur_ = 0;
};
