#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// What a screen reader learns of the windows beyond what Qt tells it.
namespace AccesFenetres {

// The program's windows are exposed as windows, the about window as a
// dialog (a plain QWidget would be a mere "filler"). Once for the program.
void InstallerRoles();

// Sets what a screen reader reads of controle besides its name, and tells
// it that this changed.
void Decrire(QWidget *controle, const QString &description);

// Has a screen reader say texte now, the focus left where it is, from the
// window of depuis: a notification that appears there, unseen.
void Annoncer(QWidget *depuis, const QString &texte);

// A refusal, told to the ear, the eye and the screen reader: a beep, a tip
// at ou (global), and raison announced.
void SignalerRefus(QWidget *controle, QPoint ou, const QString &raison);

}
