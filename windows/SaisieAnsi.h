#pragma once

#include <QString>
#include <QStringView>
#include <QValidator>

// What a field may hold so that storing it loses nothing: the logbook keeps
// at most 255 bytes of Windows-1252 text per field.
namespace SaisieAnsi {

// The text with each of its line breaks written CR LF, as the memo gives
// it to the logbook: CR LF, a lone CR or LF, and Qt's paragraph and line
// separators each count as one break.
QString AvecSautsCRLF(QStringView texte);

// The bytes that texte takes once stored (line breaks as they stand).
qsizetype Octets(QStringView texte);

// True when texte is stored exactly: Windows-1252 holds every character
// and it fits in 255 bytes.
bool Tient(QStringView texte);

}

// Refuses, in a single-line edit, whatever the logbook could not store as
// typed. Qt's maximum length would cut a long paste silently; this refuses
// it whole instead.
class TValidateurAnsi : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &texte, int &position) const override;
};
