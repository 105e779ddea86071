#pragma once

#include "TFenetre.h"

class QLabel;
class QPushButton;

// The about window: three lines about the program and "OK !", which only
// hides it, as does its frame's close button.
class TForm3 : public TFenetre {
public:
    TForm3();

    QLabel *Label1;
    QLabel *Label2;
    QPushButton *Button1;
    QLabel *Label3;

    void Button1Click();

protected:
    void showEvent(QShowEvent *evenement) override;
    void closeEvent(QCloseEvent *evenement) override;

private:
    void RendreLaMain();
};

extern TForm3 *Form3;
