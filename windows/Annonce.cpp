/*
 * Speaks a text by making it the accessible name of a one-pixel widget that reappears.
 */
#include "Annonce.h"

#include <QHideEvent>

TAnnonce::TAnnonce(QWidget *fenetre)
    : QWidget(fenetre)
{
    setObjectName(QStringLiteral("Annonce"));
    setGeometry(0, 0, 1, 1);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TAnnonce::Dire(const QString &texte)
{
    hide();
    setAccessibleName(texte);
    show();
}

void TAnnonce::hideEvent(QHideEvent *evenement)
{
    QWidget::hideEvent(evenement);
    // An explicit hide() keeps Qt from showing the child with its parent.
    hide();
}
