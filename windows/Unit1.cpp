/*
 * Lays out the welcome window and turns what the user does there into signals. Each button runs a
 * handler that only emits, so whoever is connected opens the logbook, shows the about window or
 * ends the program. Closing the window emits the same signal as Button3.
 */
#include "Unit1.h"

#include "Apparence.h"
#include "Mentions.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

TForm1::TForm1()
    : TFenetre(QStringLiteral("Bienvenue dans Le Gravolin v1.0"), QRect(203, 114, 544, 375),
               Apparence::clMoneyGreen, Apparence::clCaptionText())
{
    setObjectName(QStringLiteral("Form1"));
    Label1 = Etiquette("Label1", MentionDroits, QRect(392, 320, 131, 13));
    Button1 = Bouton("Button1", QStringLiteral("&Gravolin"), QRect(136, 96, 273, 129), [this] { Button1Click(); });
    Button3 = Bouton("Button3", QStringLiteral("&Quitter"), QRect(32, 312, 81, 25), [this] { Button3Click(); });
    Button4 = Bouton("Button4", QStringLiteral("A &propos"), QRect(240, 288, 113, 41), [this] { Button4Click(); });
    // The caption is the program's name; a screen reader says what it does.
    Button1->setAccessibleDescription(QStringLiteral("Ouvrir le carnet"));
    Label1->setToolTip(MentionLicence);
    Label1->setAccessibleDescription(MentionLicence);
    // The logbook window has a "&Quitter" too, which saves and comes back.
    Button3->setAccessibleDescription(QStringLiteral("Fermer le Gravolin"));
    setTabOrder(Button1, Button3);
    setTabOrder(Button3, Button4);
    // Enter or Space then opens the logbook at once.
    Button1->setFocus();
}

void TForm1::Button1Click()
{
    emit CarnetDemande();
}

void TForm1::Button3Click()
{
    emit FinDemandee();
}

void TForm1::Button4Click()
{
    emit AProposDemande();
}

void TForm1::closeEvent(QCloseEvent *evenement)
{
    // Closing is never refused here. A receiver of FinDemandee that calls close() on this window
    // brings the signal a second time.
    evenement->accept();
    emit FinDemandee();
}
