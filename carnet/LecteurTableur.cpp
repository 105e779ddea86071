/*
 * Tells a zip archive from other files by its first bytes, then reads it as an ODS or XLSX
 * workbook. The archive is opened and its kind found while the reader is built, so a bad file is
 * refused before any row is asked for. After that, each call goes straight to the reader of that
 * format.
 */
#include "LecteurTableur.h"

#include "ERefusCarnet.h"
#include "LecteurOds.h"
#include "LecteurXlsx.h"
#include "MessagesSysteme.h"

#include <quazip/quazip.h>

namespace LecteurTableur {

namespace {

// The archive and the reader of its sheet, which reads through it.
class TClasseur : public TLignesImport {
public:
    TClasseur(QIODevice &source, const QString &nom)
        : Zip_(&source)
    {
        if (!Zip_.open(QuaZip::mdUnzip))
            throw ERefusCarnet(QStringLiteral("%1 n'est pas une archive lisible (erreur %2 de QuaZip)\u00A0: ni un classeur "
                                              "ODS ou XLSX, ni un fichier CSV")
                                   .arg(MessagesSysteme::Cite(nom))
                                   .arg(Zip_.getZipError()));
        // The member found also becomes the archive's current one. content.xml is tried first, so
        // an archive holding both names is read as ODS.
        if (Zip_.setCurrentFile(QStringLiteral("content.xml")))
            Feuille_ = std::make_unique<TLecteurOds>(Zip_);
        else if (Zip_.setCurrentFile(QStringLiteral("xl/workbook.xml")))
            Feuille_ = std::make_unique<TLecteurXlsx>(Zip_);
        else
            throw ERefusCarnet(QStringLiteral("%1 est une archive zip, mais ni un classeur ODS ni un classeur XLSX")
                                   .arg(MessagesSysteme::Cite(nom)));
    }

    bool Lire(TLigne &ligne) override { return Feuille_->Lire(ligne); }
    qsizetype LignesAuPlus() override { return Feuille_->LignesAuPlus(); }
    QStringList Conversions() const override { return Feuille_->Conversions(); }

private:
    // Declared before Feuille_, so destroyed after it: the reader keeps a reference to this
    // archive.
    QuaZip Zip_;
    std::unique_ptr<TLignesImport> Feuille_;
};

}

bool EstArchive(QIODevice &source)
{
    const qint64 position = source.pos();
    char debut[4] = {};
    // Fewer than four bytes, or a failed seek, means no archive.
    const qint64 lu = source.seek(0) ? source.read(debut, sizeof debut) : 0;
    source.seek(position);
    return lu == 4 && QByteArrayView(debut, 4) == "PK\x03\x04";
}

std::unique_ptr<TLignesImport> Ouvrir(QIODevice &source, const QString &nom)
{
    return std::make_unique<TClasseur>(source, nom);
}

}
