#pragma once

#include "LignesImport.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What both spreadsheet readers share: a row built cell by cell, and the
// words for a cell that is not text.
class TCellulesLues {
public:
    // Starts row number ligne (from 1).
    void Commencer(qint64 ligne);
    // The same cells again, as row ligne (a repeated row).
    void Numeroter(qint64 ligne) { Ligne_ = ligne; }
    // Adds a cell, fois times; trailing empty cells never widen the row.
    void Ajouter(const QString &texte, qint64 fois = 1);
    // Empty cells up to colonne (from 0), before a cell placed there.
    void Aller(qint64 colonne);
    qint64 Colonne() const { return Colonne_; }
    qint64 Ligne() const { return Ligne_; }
    bool Vide() const { return Remplies_ == 0 && Refus_.isEmpty(); }
    // The row as the import reads it, at least largeur cells wide; throws
    // ERefusLigne for a row with a cell refused.
    void Donner(TLignesImport::TLigne &ligne, qsizetype largeur) const;

    // The cell at colonne in the current row, as A1 names it.
    QString Reference(qint64 colonne) const;
    // Notes a cell turned into text: what it was (« nombre », « date »...)
    // and the text it gives.
    void Noter(qint64 colonne, const QString &quoi, const QString &texte);
    const QStringList &Conversions() const { return Conversions_; }
    // A cell the logbook cannot keep, quoi saying what it holds (« la
    // formule … »): the row is still read to its end, then refused whole
    // by Donner, so that the import names every such row, not the first.
    void Refuser(qint64 colonne, const QString &quoi);

private:
    QStringList Cellules_;
    qint64 Ligne_ = 0;
    qint64 Colonne_ = 0; // the next cell's
    qsizetype Remplies_ = 0; // cells up to the last non-empty one
    QString Refus_; // the row's first refused cell, said
    QStringList Conversions_;
};

// Text for a value the spreadsheet kept as a number, a date or a time.
namespace ValeursLues {
QString Nombre(double valeur);
QString Date(const QDate &date, int secondes);
QString Heure(int secondes);
}
