#include "BoiteMessage.h"

#include "Accelerateurs.h"
#include "GardeIrreversible.h"
#include "TitreApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QWidget>

#include <stdexcept>

namespace {

TBoitesSimulees *Simulation = nullptr;

// While it lives, the keys, clicks and closing from the window manager
// aimed at fenetre are dropped: what a modal box does to the window it
// arose from. A close asked by the program itself (a signal, the session's
// end) still goes through.
class TSansSaisie : public QObject {
public:
    explicit TSansSaisie(QWidget *fenetre)
        : Fenetre_(fenetre != nullptr ? fenetre->window() : nullptr)
    {
        if (Fenetre_ != nullptr)
            QCoreApplication::instance()->installEventFilter(this);
    }
    Q_DISABLE_COPY(TSansSaisie)

protected:
    bool eventFilter(QObject *cible, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close: {
            if (evenement->type() == QEvent::Close && !evenement->spontaneous())
                return false;
            const QWidget *widget = qobject_cast<const QWidget *>(cible);
            if (widget != nullptr && widget->window() == Fenetre_) {
                evenement->ignore();
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    QWidget *Fenetre_;
};

// Shows boite and waits for the user's answer, the index of one of boutons;
// TBoitesSimulees::Echap when none of them was pressed (Escape or the frame
// pressed a button not shown, or nothing was pressed).
int Demander(QWidget *fenetre, QMessageBox &boite, const QList<QAbstractButton *> &boutons, int defaut)
{
    if (Simulation != nullptr)
        return Simulation->Simuler(boite, boutons, defaut);
    if (boite.testAttribute(Qt::WA_ShowWithoutActivating)) {
        // Under X11 Qt makes a modal window active as it shows, whatever
        // the attribute: this box is not modal, the window it arose from
        // takes no input meanwhile instead.
        boite.setWindowModality(Qt::NonModal);
        TSansSaisie bloque(fenetre);
        QEventLoop attente;
        QObject::connect(&boite, &QDialog::finished, &attente, &QEventLoop::quit);
        boite.show();
        attente.exec();
    } else {
        boite.setWindowModality(Qt::ApplicationModal);
        boite.exec();
    }
    const qsizetype choisi = boutons.indexOf(boite.clickedButton());
    // No button at all: the event loop is ending under the box (a signal),
    // which is no answer: as Escape.
    if (choisi < 0)
        return TBoitesSimulees::Echap;
    // Back to the window where the box arose; some platforms activate
    // nothing when a box closes.
    if (fenetre != nullptr && fenetre->isVisible())
        fenetre->activateWindow();
    return static_cast<int>(choisi);
}

}

QString MessageAvecPoint(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void MontrerErreur(QWidget *fenetre, const QString &message)
{
    MontrerAvis(fenetre, QMessageBox::Critical, MessageAvecPoint(message));
}

void MontrerAvis(QWidget *fenetre, QMessageBox::Icon icone, const QString &texte)
{
    QMessageBox boite(icone, TitreApplication(), texte, QMessageBox::Ok, fenetre);
    Demander(fenetre, boite, {boite.button(QMessageBox::Ok)}, 0);
}

void MontrerAvisSansActiver(QWidget *fenetre, QMessageBox::Icon icone, const QString &texte)
{
    QMessageBox boite(icone, TitreApplication(), texte, QMessageBox::Ok, fenetre);
    boite.setAttribute(Qt::WA_ShowWithoutActivating);
    Demander(fenetre, boite, {boite.button(QMessageBox::Ok)}, 0);
}

TReponse PoserQuestion(QWidget *fenetre, const QString &texte, const QList<TBouton> &boutons, TReponse defaut,
                       std::optional<TReponse> echap)
{
    qsizetype indexDefaut = -1;
    for (qsizetype i = 0; i < boutons.size(); ++i) {
        if (boutons[i].Reponse == defaut)
            indexDefaut = i;
        const QChar lettre = LettreAccelerateur(boutons[i].Legende);
        if (lettre == u'G' || lettre == u'P' || lettre == u'Q')
            throw std::invalid_argument("PoserQuestion: a button takes a letter of the welcome window");
    }
    if (indexDefaut < 0)
        throw std::invalid_argument("PoserQuestion: no such default button");
    QMessageBox boite(QMessageBox::Question, TitreApplication(), texte, QMessageBox::NoButton, fenetre);
    QList<QAbstractButton *> ajoutes;
    QList<QAbstractButton *> irreversibles;
    // One role for all: the buttons stay in the order given.
    for (const TBouton &bouton : boutons) {
        ajoutes << boite.addButton(bouton.Legende, QMessageBox::ActionRole);
        if (Irreversible(bouton.Reponse))
            irreversibles << ajoutes.back();
    }
    GarderIrreversibles(boite, irreversibles);
    boite.setDefaultButton(qobject_cast<QPushButton *>(ajoutes[indexDefaut]));
    if (echap) {
        // Escape and the frame press a button that is never shown.
        QPushButton *cache = boite.addButton(QString(), QMessageBox::RejectRole);
        cache->hide();
        boite.setEscapeButton(cache);
    } else {
        boite.setEscapeButton(ajoutes[indexDefaut]);
    }
    const int choisi = Demander(fenetre, boite, ajoutes, static_cast<int>(indexDefaut));
    if (choisi == TBoitesSimulees::Echap)
        return echap ? *echap : defaut;
    return boutons[choisi].Reponse;
}

bool Irreversible(TReponse reponse)
{
    switch (reponse) {
    case TReponse::AbandonnerModifications:
    case TReponse::SupprimerCopie:
    case TReponse::CommencerCarnetVide:
    case TReponse::OuvrirQuandMeme:
        return true;
    default:
        return false;
    }
}

bool Confirmer(QWidget *fenetre, const QString &texte, TReponse reponse, const QString &bouton)
{
    return PoserQuestion(fenetre, texte, {{reponse, bouton}, {TReponse::Annuler, QStringLiteral("&Annuler")}},
                         TReponse::Annuler)
        == reponse;
}

TBoitesSimulees::TBoitesSimulees()
{
    if (Simulation != nullptr)
        throw std::logic_error("boxes are already simulated");
    Simulation = this;
}

TBoitesSimulees::~TBoitesSimulees()
{
    Simulation = nullptr;
}

int TBoitesSimulees::Simuler(const QMessageBox &boite, const QList<QAbstractButton *> &boutons, int defaut)
{
    TBoiteDemandee demandee;
    demandee.Titre = boite.windowTitle();
    demandee.Texte = boite.text();
    demandee.Icone = boite.icon();
    for (const QAbstractButton *bouton : boutons)
        demandee.Boutons << bouton->text();
    demandee.Standards = boite.standardButtons();
    demandee.Defaut = defaut;
    demandee.Reponse = Reponses_.isEmpty() ? defaut : Reponses_.takeFirst();
    demandee.SansActiver = boite.testAttribute(Qt::WA_ShowWithoutActivating);
    demandee.EchapAPart = boite.escapeButton() != nullptr && !boutons.contains(boite.escapeButton());
    if (demandee.Reponse == Echap && !demandee.EchapAPart) {
        // As the real box: its escape button, else the default one.
        const qsizetype echap = boutons.indexOf(boite.escapeButton());
        demandee.Reponse = echap < 0 ? defaut : static_cast<int>(echap);
    } else if (demandee.Reponse != Echap && (demandee.Reponse < 0 || demandee.Reponse >= boutons.size())) {
        throw std::out_of_range("no such button in the box");
    }
    Demandees_ << demandee;
    if (AChaqueBoite)
        AChaqueBoite(demandee);
    return demandee.Reponse;
}
