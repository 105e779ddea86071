#pragma once

#include "TFenetre.h"

class QLabel;
class QPushButton;

// The welcome window: opens the logbook, shows the about window, ends the
// program. It is the program's main window: closing it ends the program.
class TForm1 : public TFenetre {
public:
    TForm1();

    QLabel *Label1;
    QPushButton *Button1;
    QPushButton *Button3;
    QPushButton *Button4;

    void Button1Click();
    void Button3Click();
    void Button4Click();

protected:
    void closeEvent(QCloseEvent *evenement) override;
};

extern TForm1 *Form1;
