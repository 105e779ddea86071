/*
 * Tells screen readers what Qt's widgets do not say by themselves: a factory picks the roles, and
 * helpers publish descriptions and spoken messages. A message goes through a TAnnonce, whose
 * Notification role comes from that factory, so InstallerRoles() has to run before the first
 * announcement.
 */
#include "AccesFenetres.h"

#include "Annonce.h"
#include "TFenetre.h"
#include "Unit3.h"

#include <QAccessible>
#include <QApplication>
#include <QToolTip>
#include <QAccessibleWidget>
#include <QWidget>

namespace AccesFenetres {

namespace {

QAccessibleInterface *Fabrique(const QString &, QObject *objet)
{
    if (auto *annonce = qobject_cast<TAnnonce *>(objet))
        return new QAccessibleWidget(annonce, QAccessible::Notification);
    auto *fenetre = qobject_cast<TFenetre *>(objet);
    // A TFenetre embedded in another widget gets no role here: null lets Qt go on to its other
    // factories.
    if (fenetre == nullptr || !fenetre->isWindow())
        return nullptr;
    const QAccessible::Role role = qobject_cast<TForm3 *>(fenetre) != nullptr ? QAccessible::Dialog : QAccessible::Window;
    return new QAccessibleWidget(fenetre, role);
}

}

void InstallerRoles()
{
    static const bool installe = [] {
        QAccessible::installFactory(&Fabrique);
        return true;
    }();
    (void)installe;
}

void Decrire(QWidget *controle, const QString &description)
{
    // An unchanged description raises no event, so callers may repeat the call freely.
    if (controle->accessibleDescription() == description)
        return;
    controle->setAccessibleDescription(description);
    QAccessibleEvent change(controle, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&change);
}

void Annoncer(QWidget *depuis, const QString &texte)
{
    QWidget *fenetre = depuis->window();
    // Each window keeps one TAnnonce, created at the first message and owned by the window.
    auto *annonce = fenetre->findChild<TAnnonce *>(QString(), Qt::FindDirectChildrenOnly);
    if (annonce == nullptr)
        annonce = new TAnnonce(fenetre);
    annonce->Dire(texte);
}

void SignalerRefus(QWidget *controle, QPoint ou, const QString &raison)
{
    QApplication::beep();
    Annoncer(controle, raison);
    QToolTip::showText(ou, raison, controle);
}

}
