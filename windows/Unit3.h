#pragma once

#include "TFenetre.h"

class QLabel;
class QPushButton;

// The about window: three lines about the program and "OK !", which only
// hides it, as do Escape and its frame's close button.
class TForm3 : public TFenetre {
    Q_OBJECT

public:
    TForm3();

    QLabel *Label1;
    QLabel *Label2;
    QPushButton *Button1;
    QLabel *Label3;

    void Button1Click();

signals:
    // The window has just been hidden: the focus goes back to the window
    // beside it.
    void Ferme();

protected:
    void showEvent(QShowEvent *evenement) override;
    void closeEvent(QCloseEvent *evenement) override;
};
