#include "Accelerateurs.h"

#include "TFenetre.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

QChar LettreAccelerateur(const QString &legende)
{
    for (qsizetype i = 0; i + 1 < legende.size(); ++i) {
        if (legende[i] != QLatin1Char('&'))
            continue;
        if (legende[i + 1] != QLatin1Char('&'))
            return legende[i + 1].toUpper();
        ++i;
    }
    return {};
}

QPushButton *BoutonAccelere(QWidget *fenetre, QWidget *focus, QChar lettre, Qt::KeyboardModifiers modificateurs)
{
    if (lettre.isNull() || !lettre.isPrint() || lettre.isSpace())
        return nullptr;
    const Qt::KeyboardModifiers autres = modificateurs & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool avecAlt = autres == Qt::AltModifier;
    const bool seule = autres == Qt::NoModifier && qobject_cast<QPushButton *>(focus) != nullptr;
    if (!avecAlt && !seule)
        return nullptr;
    const QChar cherchee = lettre.toUpper();
    const auto boutons = fenetre->findChildren<QPushButton *>();
    for (QPushButton *bouton : boutons) {
        if (bouton->isVisibleTo(fenetre) && bouton->isEnabled() && LettreAccelerateur(bouton->text()) == cherchee)
            return bouton;
    }
    return nullptr;
}

namespace {

// The letter of a key as the keyboard names it: Qt gives letters their
// upper-case code whatever Shift does; other keys are read from their text.
QChar LettreDeTouche(const QKeyEvent &touche)
{
    const int code = touche.key();
    if (code > Qt::Key_Space && code <= Qt::Key_AsciiTilde)
        return QChar(code);
    const QString texte = touche.text();
    return texte.size() == 1 ? texte[0] : QChar();
}

// Alt+letter that presses no button: Qt's edits would type the letter,
// where an Alt key is meant as a command. It is dropped instead.
bool AltSansBouton(const QKeyEvent &touche)
{
    const Qt::KeyboardModifiers autres = touche.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString texte = touche.text();
    return autres == Qt::AltModifier && !texte.isEmpty() && texte[0].isPrint();
}

class TAccelerateurs : public QObject {
public:
    explicit TAccelerateurs(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *cible, QEvent *evenement) override
    {
        const QEvent::Type type = evenement->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto *controle = qobject_cast<QWidget *>(cible);
        if (controle == nullptr)
            return false;
        auto *fenetre = qobject_cast<TFenetre *>(controle->window());
        if (fenetre == nullptr)
            return false;
        auto *touche = static_cast<QKeyEvent *>(evenement);
        QPushButton *bouton = BoutonAccelere(fenetre, controle, LettreDeTouche(*touche), touche->modifiers());
        if (bouton == nullptr)
            return type == QEvent::KeyPress && AltSansBouton(*touche);
        if (type == QEvent::ShortcutOverride) {
            // Keep the key from Qt's shortcuts: it comes back as a KeyPress.
            touche->accept();
            return true;
        }
        bouton->click();
        return true;
    }
};

}

void InstallerAccelerateurs()
{
    // The filter lives as long as the application that it is installed on.
    static QPointer<TAccelerateurs> installe;
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || installe != nullptr)
        return;
    installe = new TAccelerateurs(application);
    application->installEventFilter(installe);
}
