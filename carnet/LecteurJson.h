#pragma once

#include "LignesImport.h"

#include <QByteArray>
#include <QIODevice>
#include <QJsonObject>
#include <QString>

// The rows of a JSON file, for the import: what « exporter --format json »
// writes, an array with one object per entry whose keys are the columns
// (a lone object is one entry). The header is every key met, in the order
// met; a key an object lacks is an empty field, a null too. Each row is
// numbered by the line where its object starts.
//
// The array is cut into its objects as the file is read, and each object
// is parsed by Qt alone: the file is never held whole. It is read twice
// (the header needs every key), so source must allow going back.
// Throws ERefusCarnet: malformed JSON (with its line, column and byte), or
// a value that is not a text (with its row and key); only the « Fiche » key
// may hold a number, an entry's, as a whole number from 1.
class TLecteurJson : public TLignesImport {
public:
    // nom names the file in messages.
    TLecteurJson(QIODevice &source, const QString &nom);

    // True when the first byte of source that is not white space (after a
    // byte-order mark, UTF-16's too) opens an array or an object; the
    // position is put back.
    static bool EstJson(QIODevice &source);

    bool Lire(TLigne &ligne) override;
    qsizetype LignesAuPlus() override;

    // Where the reading is, for messages.
    struct TPosition {
        qint64 Octet = 0; // from 0
        qint64 Ligne = 1;
        qint64 Colonne = 1; // in characters
    };

private:
    // The next object of the array: its bytes and where it starts; false
    // after the array's end.
    bool Suivant(QByteArray &objet, TPosition &debut);
    void Recommencer();
    int Octet(); // the next byte, or -1 at the end
    int Regarder(); // the same, left to read
    void Espaces();
    void Fin();
    [[noreturn]] void Refuser(const TPosition &position, const QString &raison) const;
    QJsonObject Analyser(const QByteArray &objet, const TPosition &debut) const;

    QIODevice &Source_;
    QString Nom_;
    QByteArray Tampon_; // one block, reused
    qsizetype Lus_ = 0;   // bytes of the block read
    qsizetype Place_ = 0;
    TPosition Ici_;
    enum { Debut, Tableau, Apres, Seul, Fini } Etat_ = Debut;
    qsizetype Elements_ = 0;

    QStringList Cles_;
    qsizetype CleFiche_ = -1; // the key of the entries' numbers, if any
    qsizetype Fiches_ = 0;
    int PremiereLigne_ = 1;
    qsizetype Lues_ = -1; // -1: the header is next
};
