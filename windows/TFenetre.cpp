#include "TFenetre.h"

#include "AccesFenetres.h"
#include "Apparence.h"
#include "Gestionnaire.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The scale of the screen's text, or less where the designed window, frame
// included, would not fit the screen's free area at that scale.
double EchelleQuiTient(QSize exterieur, const QScreen *ecran)
{
    const double texte = Apparence::Echelle();
    if (ecran == nullptr || exterieur.isEmpty())
        return texte;
    const QRect libre = ecran->availableGeometry();
    return std::min({texte, double(libre.width()) / exterieur.width(), double(libre.height()) / exterieur.height()});
}

}

TFenetre::TFenetre(const QString &titre, QRect conception, const QColor &fond, const QColor &couleurPolice)
    : Echelle_(EchelleQuiTient(conception.size(), QGuiApplication::primaryScreen()))
{
    AccesFenetres::InstallerRoles();
    setWindowTitle(titre);
    QFont police = Apparence::PoliceConception();
    // Shrunk to fit a small screen, the text shrinks with the geometry.
    if (const double texte = Apparence::Echelle(); Echelle_ < texte)
        police.setPointSizeF(police.pointSizeF() * Echelle_ / texte);
    setFont(police);
    QPalette couleurs = palette();
    couleurs.setColor(QPalette::Window, fond);
    couleurs.setColor(QPalette::WindowText, couleurPolice);
    setPalette(couleurs);
    setAutoFillBackground(true);
    // Qt places a window by its frame but sizes it by its inside. The
    // designed size is the smallest: nothing is ever cut off.
    Concue_ = QSize(Pixels(conception.width() - 2 * BordConception),
                    Pixels(conception.height() - 2 * BordConception - TitreConception));
    setMinimumSize(Concue_);
    resize(Concue_);
    QPoint position(Pixels(conception.left()), Pixels(conception.top()));
    // Scaled up for large text, the designed place may run off a small
    // screen: the whole window stays on it.
    if (const QScreen *ecran = QGuiApplication::primaryScreen()) {
        const QRect libre = ecran->availableGeometry();
        const QSize exterieur(Pixels(conception.width()), Pixels(conception.height()));
        position.setX(std::max(libre.left(), std::min(position.x(), libre.right() + 1 - exterieur.width())));
        position.setY(std::max(libre.top(), std::min(position.y(), libre.bottom() + 1 - exterieur.height())));
    }
    move(position);
}

int TFenetre::Pixels(int pixelsConception) const
{
    return static_cast<int>(std::lround(pixelsConception * Echelle_));
}

void TFenetre::Placer(QWidget *controle, const char *nom, QRect conception, unsigned ancres)
{
    controle->setObjectName(QLatin1String(nom));
    const QRect place(Pixels(conception.left()), Pixels(conception.top()), Pixels(conception.width()),
                      Pixels(conception.height()));
    controle->setGeometry(place);
    if (ancres != Fixe) {
        Ancrages_.push_back({controle, ancres, Concue_.width() - place.x() - place.width(),
                             Concue_.height() - place.y() - place.height(), Concue_.height() - place.y()});
    }
}

QPushButton *TFenetre::Bouton(const char *nom, const QString &legende, QRect conception, std::function<void()> clic,
                              unsigned ancres)
{
    auto *bouton = new QPushButton(legende, this);
    Placer(bouton, nom, conception, ancres);
    // Enter presses the button that has the focus, as Space does. No
    // button is the window's default: Enter in an edit presses nothing.
    bouton->setAutoDefault(true);
    connect(bouton, &QPushButton::clicked, this, [this, clic = std::move(clic)] { LancerGestionnaire(this, clic); });
    return bouton;
}

QLabel *TFenetre::Etiquette(const char *nom, const QString &texte, QRect conception, unsigned ancres)
{
    auto *etiquette = new QLabel(texte, this);
    Placer(etiquette, nom, conception, ancres);
    EtiquettesAAjuster_.push_back(etiquette);
    return etiquette;
}

void TFenetre::showEvent(QShowEvent *evenement)
{
    QWidget::showEvent(evenement);
    // Queued: done once the window is on its way to the screen, before
    // the paint that the screen asks for next.
    if (!EtiquettesAAjuster_.empty())
        QMetaObject::invokeMethod(this, &TFenetre::AjusterEtiquettes, Qt::QueuedConnection);
}

void TFenetre::resizeEvent(QResizeEvent *evenement)
{
    QWidget::resizeEvent(evenement);
    // From the distances kept, not from the last size: a label grown to
    // its text keeps its top, and its growth.
    for (const TAncrage &ancrage : Ancrages_) {
        QRect place = ancrage.Controle->geometry();
        if ((ancrage.Ancres & EtireEnLargeur) != 0)
            place.setWidth(width() - ancrage.Droite - place.x());
        if ((ancrage.Ancres & EtireEnHauteur) != 0)
            place.setHeight(height() - ancrage.Bas - place.y());
        if ((ancrage.Ancres & SuitLeBas) != 0)
            place.moveTop(height() - ancrage.Haut);
        ancrage.Controle->setGeometry(place);
    }
}

void TFenetre::AjusterEtiquettes()
{
    for (QLabel *etiquette : std::exchange(EtiquettesAAjuster_, {})) {
        const QFontMetrics mesure(etiquette->font());
        const QString texte = etiquette->text();
        const int largeur = std::max(etiquette->width(), mesure.horizontalAdvance(texte) + 1);
        const int hauteur = std::max(etiquette->height(), mesure.height());
        // A text too wide for the room left on its right moves left instead.
        const int gauche = std::min(etiquette->x(), width() - largeur);
        etiquette->setGeometry(gauche, etiquette->y(), largeur, hauteur);
    }
}
