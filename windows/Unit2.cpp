#include "Unit2.h"

#include "AccesFenetres.h"
#include "Apparence.h"
#include "CheminFichier.h"
#include "FinsDuCarnet.h"
#include "Gestionnaire.h"
#include "LibellesChamps.h"
#include "RaisonsRefus.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include <iterator>
#include <utility>

TForm2::TForm2()
    : TFenetre(QStringLiteral("Gravolin"), QRect(195, 105, 488, 442), Apparence::clSkyBlue,
               Apparence::clWindowText()),
      Carnet_(CheminFichier()), PremierPlan_(new TPremierPlan(*this))
{
    setObjectName(QStringLiteral("Form2"));
    // Enlarged, the window gives its room to the fields, « Résultats »
    // taking the height; what is below it follows the bottom edge.
    const auto champ = [this](auto *controle, const char *nom, QRect conception, unsigned ancres) {
        Placer(controle, nom, conception, EtireEnLargeur | ancres);
        return controle;
    };
    Nom = champ(new TEdit(this), "Nom", QRect(104, 8, 353, 21), Fixe);
    Prenom = champ(new TEdit(this), "Prenom", QRect(104, 40, 353, 21), Fixe);
    Adresse = champ(new TMemo(this), "Adresse", QRect(104, 72, 353, 185), EtireEnHauteur);
    Telephone = champ(new TEdit(this), "Telephone", QRect(104, 272, 353, 21), SuitLeBas);
    EMail = champ(new TEdit(this), "EMail", QRect(104, 304, 353, 21), SuitLeBas);
    Adresse->setPlainText(QStringLiteral("Adresse"));

    const auto libelle = [](std::size_t k) { return LibellesChamps[k].Nom.toString(); };
    Label1 = Etiquette("Label1", libelle(0), QRect(64, 16, 23, 13));
    // The designed label carries a trailing space; the field's name does not.
    Label2 = Etiquette("Label2", libelle(1) + u' ', QRect(24, 48, 66, 13));
    Label3 = Etiquette("Label3", libelle(2), QRect(32, 80, 44, 13));
    Label4 = Etiquette("Label4", libelle(3), QRect(64, 280, 20, 13), SuitLeBas);
    Label5 = Etiquette("Label5", libelle(4), QRect(56, 312, 30, 13), SuitLeBas);
    // Screen readers name each field after the label beside it.
    Label1->setBuddy(Nom);
    Label2->setBuddy(Prenom);
    Label3->setBuddy(Adresse);
    Label4->setBuddy(Telephone);
    Label5->setBuddy(EMail);
    // Named as the labels, without the designed trailing space of one.
    for (QLabel *etiquette : {Label1, Label2, Label3, Label4, Label5})
        etiquette->buddy()->setAccessibleName(etiquette->text().trimmed());

    Quitter = Bouton("Quitter", QStringLiteral("&Quitter"), QRect(16, 352, 185, 49), [this] { QuitterClick(); },
                     SuitLeBas);
    Premier = Bouton("Premier", QStringLiteral("<<"), QRect(216, 352, 49, 49), [this] { PremierClick(); }, SuitLeBas);
    Precedent = Bouton("Precedent", QStringLiteral("<"), QRect(280, 352, 49, 49), [this] { PrecedentClick(); },
                       SuitLeBas);
    Suivant = Bouton("Suivant", QStringLiteral(">"), QRect(344, 352, 49, 49), [this] { SuivantClick(); }, SuitLeBas);
    Dernier = Bouton("Dernier", QStringLiteral(">>"), QRect(408, 352, 49, 49), [this] { DernierClick(); }, SuitLeBas);
    // Arrows say nothing to a screen reader, and little to a newcomer.
    const std::pair<QPushButton *, QString> mouvements[] = {
        {Premier, QStringLiteral("Première fiche")},
        {Precedent, QStringLiteral("Fiche précédente")},
        {Suivant, QStringLiteral("Fiche suivante (une nouvelle après la dernière)")},
        {Dernier, QStringLiteral("Dernière fiche")}};
    for (const auto &[bouton, nom] : mouvements) {
        bouton->setAccessibleName(nom);
        bouton->setToolTip(nom);
    }
    // The welcome window has a "&Quitter" too, which ends the program.
    Quitter->setAccessibleDescription(QStringLiteral("Enregistrer le carnet et revenir à l'accueil"));

    QWidget *const ordre[] = {Adresse, Quitter, Premier, Precedent, Suivant, Dernier, Nom, Prenom, Telephone, EMail};
    for (std::size_t i = 0; i + 1 < std::size(ordre); ++i)
        setTabOrder(ordre[i], ordre[i + 1]);
    Adresse->setFocus();

    Fiches_ = std::make_unique<TTableFiches>(VueFiche{*Nom, *Prenom, *Adresse, *Telephone, *EMail}, Carnet_);
}

TForm2::~TForm2() = default;

void TForm2::PermettreSaisie(bool permise)
{
    for (TControleTexte *champ : VueFiche{*Nom, *Prenom, *Adresse, *Telephone, *EMail}.Champs())
        champ->PermettreSaisie(permise);
}

void TForm2::QuitterClick()
{
    QuitterLeCarnet(*this, TModeDepart::AvecUtilisateur);
}

void TForm2::PremierClick()
{
    Fiches_->PremierClick();
    DirePosition();
}

void TForm2::PrecedentClick()
{
    Fiches_->PrecedentClick();
    DirePosition();
}

void TForm2::SuivantClick()
{
    // A logbook that cannot be saved takes no new entry either.
    if (Nom->isReadOnly() && Fiches_->Courant() >= Fiches_->NbFiches()) {
        AccesFenetres::SignalerRefus(Suivant, Suivant->mapToGlobal(QPoint(0, Suivant->height())),
                                     RaisonsRefus::LectureSeule());
        return;
    }
    const std::int32_t avant = Fiches_->NbFiches();
    Fiches_->SuivantClick();
    DirePosition(Fiches_->NbFiches() > avant);
}

void TForm2::DirePosition(bool nouvelle)
{
    // Said by a screen reader at each move, and read as the window's
    // description at any time; nothing while no logbook is loaded.
    const std::int32_t courant = Fiches_->Courant();
    const std::int32_t nombre = Fiches_->NbFiches();
    QString position;
    if (courant >= 1 && !Fiches_->LectureEchouee()) {
        position = nouvelle ? QStringLiteral("Nouvelle fiche, %1 sur %2").arg(courant).arg(nombre)
                            : QStringLiteral("Fiche %1 sur %2").arg(courant).arg(nombre);
    }
    AccesFenetres::Decrire(this, position);
    if (!position.isEmpty())
        AccesFenetres::Annoncer(this, position);
    // The welcome window has a "&Quitter" too, which ends the program; this
    // one saves, unless the logbook is read-only.
    AccesFenetres::Decrire(Quitter, Nom->isReadOnly()
                                        ? QStringLiteral("Revenir à l'accueil sans enregistrer (carnet en lecture seule)")
                                        : QStringLiteral("Enregistrer le carnet et revenir à l'accueil"));
}

void TForm2::DernierClick()
{
    Fiches_->DernierClick();
    DirePosition();
}

void TForm2::hideEvent(QHideEvent *evenement)
{
    TFenetre::hideEvent(evenement);
    // Opened again, the window is read by a screen reader before the load
    // says which entry it shows: the last one it showed is no longer sure.
    AccesFenetres::Decrire(this, QString());
}

void TForm2::closeEvent(QCloseEvent *evenement)
{
    bool parti = false;
    LancerGestionnaire(this, [this, &parti] { parti = QuitterLeCarnet(*this, TModeDepart::AvecUtilisateur); });
    evenement->setAccepted(parti);
}
