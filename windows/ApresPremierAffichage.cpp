#include "ApresPremierAffichage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

class TApresPeinture : public QObject {
public:
    explicit TApresPeinture(std::function<void()> travail)
        : QObject(QCoreApplication::instance()), Travail_(std::move(travail))
    {
        QCoreApplication::instance()->installEventFilter(this);
        // A window started minimised, or behind a locked screen, is not
        // painted: the work is done all the same, a moment later.
        QTimer::singleShot(1000, this, [this] { Faire(); });
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        const auto *fenetre = qobject_cast<const QWidget *>(objet);
        if (evenement->type() == QEvent::Paint && fenetre != nullptr && fenetre->isWindow()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued: the paint, and its flush to the screen, finish first.
            QTimer::singleShot(0, this, [this] { Faire(); });
        }
        return false;
    }

private:
    void Faire()
    {
        if (!Travail_)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        const std::function<void()> travail = std::exchange(Travail_, nullptr);
        deleteLater();
        travail();
    }

    std::function<void()> Travail_;
};

}

void ApresPremierAffichage(std::function<void()> travail)
{
    new TApresPeinture(std::move(travail));
}
