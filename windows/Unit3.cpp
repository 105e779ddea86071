/*
 * Builds a small about window and reports its dismissal: the button and Escape both end in
 * Button1Click, the frame's close button in closeEvent, and either path emits Ferme.
 */
#include "Unit3.h"

#include "Apparence.h"
#include "Mentions.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

TForm3::TForm3()
    : TFenetre(QStringLiteral("A propos"), QRect(300, 252, 293, 186), Apparence::clCream,
               Apparence::clWindowText())
{
    setObjectName(QStringLiteral("Form3"));
    Label1 = Etiquette("Label1", QStringLiteral("Le Gravolin v1.0, carnet de pêche"), QRect(56, 24, 174, 13));
    Label2 = Etiquette("Label2", QStringLiteral("Pour noter chaque sortie"), QRect(64, 56, 154, 13));
    Button1 = Bouton("Button1", QStringLiteral("OK !"), QRect(120, 96, 49, 25), [this] { Button1Click(); });
    Label3 = Etiquette("Label3", MentionDroits, QRect(152, 136, 131, 13));
    // The label shows only MentionDroits; the licence text is reached by hovering or through a
    // screen reader.
    Label3->setToolTip(MentionLicence);
    Label3->setAccessibleDescription(MentionLicence);
    Button1->setAccessibleDescription(QStringLiteral("Fermer cette fenêtre"));
    // A window with nothing to answer closes on Escape, as a dialog does.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, Button1, &QPushButton::click);
}

// hide() raises no close event, so Ferme has to be emitted here too.
void TForm3::Button1Click()
{
    hide();
    emit Ferme();
}

void TForm3::showEvent(QShowEvent *evenement)
{
    TFenetre::showEvent(evenement);
    // Done at each show, so a reopened window starts on the button again.
    Button1->setFocus();
}

void TForm3::closeEvent(QCloseEvent *evenement)
{
    evenement->accept(); // a closed window is only hidden
    emit Ferme();
}
