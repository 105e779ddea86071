#pragma once

#include "LignesImport.h"

#include <QIODevice>
#include <QJsonArray>
#include <QString>

#include <vector>

// The rows of a JSON file, for the import: what « exporter --format json »
// writes, an array with one object per entry whose keys are the columns
// (a lone object is one entry). The header is every key met, in the order
// met; a key an object lacks is an empty field, a null too. Each row is
// numbered by the line where its object starts.
// Throws ERefusCarnet: malformed JSON (with its line, column and byte), or
// a value that is not a text (with its row and key).
class TLecteurJson : public TLignesImport {
public:
    // nom names the file in messages.
    TLecteurJson(QIODevice &source, const QString &nom);

    // True when the first byte of source that is not white space (after a
    // byte-order mark) opens an array or an object; the position is put
    // back.
    static bool EstJson(QIODevice &source);

    bool Lire(TLigne &ligne) override;
    qsizetype LignesAuPlus() override;

private:
    QJsonArray Fiches_;
    QStringList Cles_;
    std::vector<int> Lignes_; // where each object starts
    qsizetype Suivante_ = -1; // -1: the header is next
};
