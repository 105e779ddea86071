#include "ControleVerifie.h"

#include "RaisonsRefus.h"
#include "TexteAnsi.h"
#include "TexteChamp.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace {

// The part where two texts differ: same beginning and same end around it.
struct TDifference {
    qsizetype Debut = 0;
    qsizetype FinAvant = 0; // end of the differing part in the first text
    qsizetype FinApres = 0; // and in the second
};

TDifference Difference(const QString &avant, const QString &apres)
{
    const qsizetype plusCourt = std::min(avant.size(), apres.size());
    qsizetype debut = 0;
    while (debut < plusCourt && avant[debut] == apres[debut])
        ++debut;
    qsizetype fin = 0;
    while (fin < plusCourt - debut && avant[avant.size() - 1 - fin] == apres[apres.size() - 1 - fin])
        ++fin;
    return {debut, avant.size() - fin, apres.size() - fin};
}

}

QString TControleVerifie::Texte() const
{
    return Stocke(Lire().Contenu);
}

void TControleVerifie::Remplacer(const QString &texte)
{
    {
        const QScopedValueRollback<bool> occupe(Occupe_, true);
        Montrer(texte);
    }
    Debut_.reset();
    Lu_ = texte;
    Precedent_ = Lire();
    Apaiser();
}

void TControleVerifie::Effacer()
{
    Remplacer(QString());
}

bool TControleVerifie::Acceptable(const QString &contenu) const
{
    // As the table will store it: a memo read with lone line breaks keeps
    // them when CR LF would not fit, so an edit that fits that way is taken.
    return !LectureSeule() && TexteChamp::Tient(TexteChamp::SautsQuiTiennent(Stocke(contenu), Lu_));
}

QString TControleVerifie::Raison(const QString &contenu) const
{
    if (const std::optional<char32_t> etranger = TexteAnsi::PremierAbsent(Stocke(contenu)))
        return RaisonsRefus::CaractereRefuse(*etranger);
    return RaisonsRefus::ChampPlein(MultiLigne());
}

void TControleVerifie::Retablir(const TEtat &etat)
{
    Montrer(etat.Contenu);
    PlacerCurseur(etat.Ancre, etat.Position);
}

void TControleVerifie::Revenir(const TEtat &cible)
{
    // The refused change is the last step of the history, or part of it
    // when the control merged it with the typing before: that step goes,
    // then the steps of the same operation, and what was typed before and
    // undone with it comes back as a step of its own. A change that
    // replaced the whole text at once (setText) left no history to keep.
    if (PasAnnulables() == 0) {
        Retablir(cible);
        return;
    }
    Annuler();
    // At most as many undos as steps: one that undid nothing ends it.
    for (int reste = PasAnnulables(); reste > 0 && PasAnnulables() > cible.Pas && Lire().Contenu != cible.Contenu;
         --reste)
        Annuler();
    ModifierVers(Lire().Contenu, cible.Contenu);
    PlacerCurseur(cible.Ancre, cible.Position);
}

// Only the part that differs is replaced: the undo history and the cursor
// keep to the edit.
void TControleVerifie::ModifierVers(const QString &actuel, const QString &voulu)
{
    if (actuel == voulu)
        return;
    const TDifference ecart = Difference(actuel, voulu);
    Modifier(static_cast<int>(ecart.Debut), static_cast<int>(ecart.FinAvant - ecart.Debut),
             voulu.mid(ecart.Debut, ecart.FinApres - ecart.Debut));
}

void TControleVerifie::Accepter(const TEtat &etat)
{
    if (!Debut_)
        Debut_ = Precedent_;
    Precedent_ = etat;
    Precedent_.Pas = PasAnnulables();
    // Once the text fits with CR LF, the table may store it so: from then
    // on the breaks as read no longer count.
    if (const QString stocke = Stocke(etat.Contenu); TexteChamp::Tient(stocke))
        Lu_ = stocke;
    Apaiser();
}

void TControleVerifie::ContenuChange()
{
    if (Occupe_)
        return;
    const QScopedValueRollback<bool> occupe(Occupe_, true);
    TEtat etat = Lire();
    const QString corrige = Corriger(etat.Contenu);
    if (Acceptable(corrige)) {
        if (corrige != etat.Contenu) {
            ModifierVers(etat.Contenu, corrige);
            etat = Lire();
        }
        Accepter(etat);
        return;
    }
    const QString raison = LectureSeule() ? RaisonsRefus::LectureSeule() : Raison(corrige);
    const TEtat cible = Debut_.value_or(Precedent_);
    Revenir(cible);
    Precedent_ = Lire();
    Precedent_.Pas = PasAnnulables();
    Debut_.reset();
    Signaler(raison);
}

void TControleVerifie::CurseurDeplace()
{
    // During a change the cursor may move before the content is checked:
    // only a cursor over the accepted content is noted.
    if (Occupe_)
        return;
    TEtat etat = Lire();
    if (etat.Contenu == Precedent_.Contenu) {
        etat.Pas = Precedent_.Pas;
        Precedent_ = std::move(etat);
    }
}

void TControleVerifie::FinOperation()
{
    if (!Occupe_)
        Debut_.reset();
}

std::optional<QString> TControleVerifie::Ajuster(const QString &ajout, bool remplaceSelection)
{
    if (LectureSeule())
        return ajout;
    const TEtat etat = Lire();
    const int debut = remplaceSelection ? std::min(etat.Ancre, etat.Position) : etat.Position;
    const int fin = remplaceSelection ? std::max(etat.Ancre, etat.Position) : etat.Position;
    const QString avant = etat.Contenu.left(debut);
    const QString apres = etat.Contenu.mid(fin);
    const auto avec = [&](const QString &texte) { return Corriger(avant + texte + apres); };

    const QString texte = Corriger(ajout);
    if (const std::optional<char32_t> etranger = TexteAnsi::PremierAbsent(Stocke(texte))) {
        Signaler(RaisonsRefus::CaractereRefuse(*etranger));
        return std::nullopt;
    }
    if (Acceptable(avec(texte)))
        return texte;
    // The longest beginning that fits; the text is Windows-1252 here, so
    // every character is one unit and any cut is at a whole character.
    qsizetype bas = 0;
    qsizetype haut = texte.size();
    while (bas < haut) {
        const qsizetype milieu = (bas + haut + 1) / 2;
        if (Acceptable(avec(texte.left(milieu))))
            bas = milieu;
        else
            haut = milieu - 1;
    }
    if (bas > 0 && texte[bas - 1].isHighSurrogate())
        --bas;
    const QString coupe = texte.left(bas);
    if (coupe.isEmpty() || !Acceptable(avec(coupe))) {
        Signaler(RaisonsRefus::ChampPlein(MultiLigne()));
        return std::nullopt;
    }
    Signaler(RaisonsRefus::TexteCoupe(MultiLigne()));
    return coupe;
}
