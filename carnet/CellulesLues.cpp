/*
 * Builds spreadsheet rows one at a time in a cell list reused from row to row. A reader calls
 * Commencer, then Ajouter and Aller from left to right, then Donner, which copies the row out or
 * throws if a cell was refused. Conversions_ is not reset by Commencer and gathers notes over all
 * the rows.
 */
#include "CellulesLues.h"

#include "CellulesTableur.h"
#include "ERefusCarnet.h"
#include "MessagesSysteme.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

// No sheet is wider (Excel's and Calc's own limit): a cell repeated past it
// is only the sheet's end.
constexpr qint64 ColonnesMax = 16384;

}

void TCellulesLues::Commencer(qint64 ligne)
{
    Ligne_ = ligne;
    Colonne_ = 0;
    // The old texts stay in Cellules_, but nothing from Remplies_ on is read, and Ajouter blanks
    // the cells it skips.
    Remplies_ = 0;
    Refus_.clear();
}

void TCellulesLues::Ajouter(const QString &texte, qint64 fois)
{
    if (texte.isEmpty() || Colonne_ >= ColonnesMax) {
        Colonne_ += fois;
        return;
    }
    // At column 16380, a cell repeated 10 times is stored 4 times.
    fois = std::min(fois, ColonnesMax - Colonne_);
    while (Cellules_.size() < Colonne_ + fois)
        Cellules_.append(QString());
    // Cells skipped since the last one filled are empty.
    for (qsizetype i = Remplies_; i < Colonne_; ++i)
        Cellules_[i].clear();
    for (qint64 i = 0; i < fois; ++i)
        Cellules_[Colonne_ + i] = texte;
    Colonne_ += fois;
    Remplies_ = Colonne_;
}

void TCellulesLues::Aller(qint64 colonne)
{
    Colonne_ = std::max(Colonne_, colonne);
}

void TCellulesLues::Donner(TLignesImport::TLigne &ligne, qsizetype largeur) const
{
    if (!Refus_.isEmpty())
        throw ERefusLigne(Refus_);
    ligne.Ligne = static_cast<int>(std::min<qint64>(Ligne_, std::numeric_limits<int>::max()));
    ligne.Blanche = false;
    // Champs only grows, so Nombre alone says how many fields belong to this row. With 4 filled
    // cells and a largeur of 6, the last two are empty.
    ligne.Nombre = std::max(Remplies_, largeur);
    while (ligne.Champs.size() < ligne.Nombre)
        ligne.Champs.append(QString());
    for (qsizetype i = 0; i < ligne.Nombre; ++i)
        ligne.Champs[i] = i < Remplies_ ? Cellules_[i] : QString();
}

QString TCellulesLues::Reference(qint64 colonne) const
{
    return CellulesTableur::Lettres(colonne) + QString::number(Ligne_);
}

void TCellulesLues::Noter(qint64 colonne, const QString &quoi, const QString &texte)
{
    Conversions_ << QStringLiteral("%1 (%2)\u00A0: %3").arg(Reference(colonne), quoi, MessagesSysteme::Cite(texte));
}

void TCellulesLues::Refuser(qint64 colonne, const QString &quoi)
{
    if (Refus_.isEmpty())
        Refus_ = QStringLiteral("cellule %1\u00A0: %2 n'est pas un texte que le carnet peut garder\u00A0; remplacez-la par "
                                "le texte voulu")
                     .arg(Reference(colonne), quoi);
}

namespace ValeursLues {

QString Nombre(double valeur)
{
    // Fixed notation without exponent, with the fewest digits that give the same double back: 12.5
    // becomes "12,5".
    QString texte = QLocale::c().toString(valeur, 'f', QLocale::FloatingPointShortest);
    texte.replace(u'.', u',');
    return texte;
}

QString Heure(int secondes)
{
    // Hours do not wrap at 24: 3725 gives "01:02:05" and 90000 gives "25:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(secondes / 3600, 2, 10, QLatin1Char('0'))
        .arg(secondes / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(secondes % 60, 2, 10, QLatin1Char('0'));
}

QString Date(const QDate &date, int secondes)
{
    QString texte = QStringLiteral("%1/%2/%3")
                        .arg(date.day(), 2, 10, QLatin1Char('0'))
                        .arg(date.month(), 2, 10, QLatin1Char('0'))
                        .arg(date.year(), 4, 10, QLatin1Char('0'));
    // Midnight cannot be told from a date without a time, so zero seconds gives the date alone.
    if (secondes > 0)
        texte += u' ' + Heure(secondes);
    return texte;
}

}
