/*
 * Builds the French sentences given when a text is refused or cut. The functions keep no state and
 * only return a string, so showing or speaking it is left to the caller. Both length messages take
 * their limit from one helper and so word it alike.
 */
#include "RaisonsRefus.h"

#include <QChar>

#include <algorithm>
#include <array>

namespace RaisonsRefus {

namespace {

// A character that would not show between quotes is named by its code.
bool Visible(char32_t caractere)
{
    // Combining marks are listed because, alone between the quotes, they would attach to the
    // neighbouring space.
    static constexpr std::array Invisibles{
        QChar::Mark_NonSpacing,  QChar::Mark_SpacingCombining, QChar::Mark_Enclosing,    QChar::Separator_Space,
        QChar::Separator_Line,   QChar::Separator_Paragraph,   QChar::Other_Control,     QChar::Other_Format,
        QChar::Other_Surrogate,  QChar::Other_PrivateUse,      QChar::Other_NotAssigned,
    };
    return std::find(Invisibles.begin(), Invisibles.end(), QChar::category(caractere)) == Invisibles.end();
}

QString Limite(bool multiLigne)
{
    return multiLigne ? QStringLiteral("255\u00A0caractères au plus, un retour à la ligne en compte deux")
                      : QStringLiteral("255\u00A0caractères au plus");
}

}

QString CaractereRefuse(char32_t caractere)
{
    // Four hex digits at least, in capitals: a tab gives U+0009, a zero-width space U+200B.
    // fromUcs4 makes a surrogate pair where the character needs one.
    const QString nom = Visible(caractere)
        ? QString::fromUcs4(&caractere, 1)
        : QStringLiteral("U+%1").arg(static_cast<uint>(caractere), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Le caractère «\u00A0%1\u00A0» ne peut pas être gardé dans le carnet.").arg(nom);
}

QString ChampPlein(bool multiLigne)
{
    return QStringLiteral("Ce champ est plein\u00A0: %1.").arg(Limite(multiLigne));
}

QString TexteCoupe(bool multiLigne)
{
    return QStringLiteral("Le texte a été coupé\u00A0: ce champ garde %1.").arg(Limite(multiLigne));
}

QString LectureSeule()
{
    return QStringLiteral("Le carnet est en lecture seule\u00A0: rien ne peut y être modifié ni ajouté.");
}

}
