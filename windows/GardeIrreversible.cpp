#include "GardeIrreversible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

namespace {

class TGardeIrreversibles : public QObject {
public:
    TGardeIrreversibles(QMessageBox &boite, const QList<QAbstractButton *> &irreversibles)
        : QObject(&boite), Boutons_(irreversibles)
    {
        boite.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::Show && !Montree_) {
            Montree_ = true;
            // Keys and clicks already on their way were meant for what was
            // there before the box.
            for (QAbstractButton *bouton : std::as_const(Boutons_))
                bouton->setEnabled(false);
            QTimer::singleShot(DelaiIrreversibleMs, this, [this] {
                for (QAbstractButton *bouton : std::as_const(Boutons_))
                    bouton->setEnabled(true);
            });
            return false;
        }
        if (evenement->type() != QEvent::KeyPress)
            return false;
        // A box presses a button by its letter alone: taken from a word
        // being typed, it would be an answer nobody gave.
        const auto *touche = static_cast<QKeyEvent *>(evenement);
        if ((touche->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != 0)
            return false;
        for (const QAbstractButton *bouton : std::as_const(Boutons_)) {
            const QKeySequence raccourci = bouton->shortcut();
            if (!raccourci.isEmpty() && raccourci[0].key() == Qt::Key(touche->key())) {
                QApplication::beep();
                return true;
            }
        }
        return false;
    }

private:
    QList<QAbstractButton *> Boutons_;
    bool Montree_ = false;
};

}

void GarderIrreversibles(QMessageBox &boite, const QList<QAbstractButton *> &irreversibles)
{
    if (!irreversibles.isEmpty())
        new TGardeIrreversibles(boite, irreversibles);
}
