#pragma once

#include <QChar>
#include <QString>
#include <Qt>

class QPushButton;
class QWidget;

// The letter that "&" marks in a caption, in upper case; a null QChar when
// there is none ("&&" is a plain "&").
QChar LettreAccelerateur(const QString &legende);

// The push button of fenetre that the key presses, or nullptr:
// Alt+letter always; the letter alone (Shift allowed) only while the focus
// is on a push button, so letters typed into an edit stay text. Case does
// not matter.
QPushButton *BoutonAccelere(QWidget *fenetre, QWidget *focus, QChar lettre, Qt::KeyboardModifiers modificateurs);

// Makes the rule above work in every TFenetre of the application. Qt's own
// mnemonics press buttons late (after a short animation) and know no
// letter-alone case, so the rule takes these keys before Qt's shortcuts.
// Called once, by the start-up. (Message boxes follow the same rule of
// their own.)
void InstallerAccelerateurs();
