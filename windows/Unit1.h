#pragma once

#include "TFenetre.h"

class QLabel;
class QPushButton;

// The welcome window: opens the logbook, shows the about window, ends the
// program. It is the program's main window: closing it ends the program.
// It only says what the user asked; the windows' owner does it.
class TForm1 : public TFenetre {
    Q_OBJECT

public:
    TForm1();

    QLabel *Label1;
    QPushButton *Button1;
    QPushButton *Button3;
    QPushButton *Button4;

    void Button1Click();
    void Button3Click();
    void Button4Click();

signals:
    // The logbook window, in place of this one.
    void CarnetDemande();
    // The about window, beside this one.
    void AProposDemande();
    // The end of the program, at once and saving nothing.
    void FinDemandee();

protected:
    void closeEvent(QCloseEvent *evenement) override;
};
