// libFuzzer entry for the CSV reader. The first byte chooses how many bytes
// each read of the source gives at most (0: all it asks for), the rest is
// the file. Whatever the bytes:
// - a refusal is an ERefusCarnet, never a crash;
// - the rows, or the refusal, are the same however the source cuts its
//   reads (a UTF-8 sequence, a CR LF or a doubled quote across two reads);
// - rows that make entries come back as the same texts through an export
//   and a new import.

#include "CsvCarnet.h"
#include "ERefusCarnet.h"
#include "ImportCarnet.h"
#include "LecteurCsv.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A file whose reads stop short, as a pipe or a network file system may.
class TSourceHachee : public QIODevice {
public:
    TSourceHachee(const QByteArray &octets, qint64 parLecture)
        : Octets_(octets), ParLecture_(parLecture)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return Octets_.size(); }

protected:
    qint64 readData(char *donnees, qint64 taille) override
    {
        const qint64 reste = Octets_.size() - pos();
        const qint64 n = std::min({taille, reste, ParLecture_});
        std::copy_n(Octets_.constData() + pos(), n, donnees);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray Octets_;
    qint64 ParLecture_;
};

struct TLecture {
    QList<QStringList> Lignes;
    QString Refus;
};

TLecture Lire(QIODevice &source)
{
    TLecture lecture;
    try {
        TLecteurCsv lecteur(source);
        TLecteurCsv::TLigne ligne;
        while (lecteur.Lire(ligne))
            lecture.Lignes.append(ligne.Champs.mid(0, ligne.Nombre) << QString::number(ligne.Ligne));
    } catch (const ERefusCarnet &refus) {
        lecture.Refus = refus.Message();
    }
    return lecture;
}

[[noreturn]] void Echec(const char *quoi, const QString &detail = {})
{
    std::fprintf(stderr, "CSV reader: %s %s\n", quoi, qPrintable(detail));
    std::abort();
}

// The counted texts only: the bytes after them have no meaning.
bool MemesTextes(const FichierFiches::TFiches &a, const FichierFiches::TFiches &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (const auto champ : ChampsEnOrdre) {
            const auto &x = (a[i].*champ).Octets;
            const auto &y = (b[i].*champ).Octets;
            if (!std::equal(x.begin(), x.begin() + x[0] + 1, y.begin(), y.begin() + y[0] + 1))
                return false;
        }
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille)
{
    if (taille == 0)
        return 0;
    const qint64 parLecture = donnees[0] % 8;
    const QByteArray csv(reinterpret_cast<const char *>(donnees + 1), static_cast<qsizetype>(taille - 1));

    QBuffer entier;
    entier.setData(csv);
    entier.open(QIODevice::ReadOnly);
    const TLecture reference = Lire(entier);
    if (parLecture > 0) {
        TSourceHachee hachee(csv, parLecture);
        const TLecture coupee = Lire(hachee);
        if (coupee.Lignes != reference.Lignes || coupee.Refus != reference.Refus)
            Echec("short reads change the rows or the refusal:", coupee.Refus + QStringLiteral(" / ") + reference.Refus);
    }

    FichierFiches::TFiches fiches;
    try {
        fiches = ImportCarnet::FichesDepuisCsv(csv);
    } catch (const ERefusCarnet &) {
        return 0;
    }
    try {
        if (!MemesTextes(ImportCarnet::FichesDepuisCsv(CsvCarnet::Ecrire(fiches, u';')), fiches))
            Echec("an export of the entries imports as other texts");
    } catch (const ERefusCarnet &refus) {
        Echec("an export of the entries is refused:", refus.Message());
    }
    return 0;
}
