#include "Unit1.h"

#include "Apparence.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

TForm1 *Form1 = nullptr;

TForm1::TForm1()
    : TFenetre(QStringLiteral("Bienvenue dans Le Gravolin v1.0"), QRect(203, 114, 544, 375),
               Apparence::clMoneyGreen, Apparence::clCaptionText())
{
    setObjectName(QStringLiteral("Form1"));
    Label1 = Etiquette("Label1", QStringLiteral("© Le Gravolin"), QRect(392, 320, 131, 13));
    Button1 = Bouton("Button1", QStringLiteral("&Gravolin"), QRect(136, 96, 273, 129), [this] { Button1Click(); });
    Button3 = Bouton("Button3", QStringLiteral("&Quitter"), QRect(32, 312, 81, 25), [this] { Button3Click(); });
    Button4 = Bouton("Button4", QStringLiteral("A &propos"), QRect(240, 288, 113, 41), [this] { Button4Click(); });
    setTabOrder(Button1, Button3);
    setTabOrder(Button3, Button4);
    Button1->setFocus();
}

void TForm1::Button1Click()
{
    Form2->show();
    Form2->activateWindow();
    // A load that fails is shown while this window is still on screen.
    Form2->Ouvrir();
    hide();
    // Some platforms activate nothing when the active window hides.
    Form2->activateWindow();
}

void TForm1::Button3Click()
{
    // Ends the program at once; nothing is saved.
    QCoreApplication::exit(0);
}

void TForm1::Button4Click()
{
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm1::closeEvent(QCloseEvent *evenement)
{
    evenement->accept();
    QCoreApplication::exit(0);
}
