#pragma once

#include <QString>
#include <QWidget>

// What a screen reader says at once, whatever has the focus: screen
// readers speak a notification as it appears, while what they make of a
// changed name or description depends on the toolkit's version and on
// where the focus is. One pixel in the window's corner, drawn by nobody,
// that neither the mouse nor the keyboard reaches.
class TAnnonce : public QWidget {
    Q_OBJECT

public:
    explicit TAnnonce(QWidget *fenetre);

    // Said again when it appears again, even with the same words.
    void Dire(const QString &texte);

protected:
    // Hidden with its window, it stays hidden: shown again with it, it
    // would be said again, long after the fact.
    void hideEvent(QHideEvent *evenement) override;
};
