#include "ControleVerifie.h"

#include "TexteChamp.h"
#include "TexteAnsi.h"

#include <QApplication>
#include <QScopedValueRollback>

namespace {

// A text shown from the file may be over 255 bytes once its lone line
// breaks count as CR LF: the user may still shorten it.
bool Acceptable(const QString &stocke, const QString &avant)
{
    if (TexteChamp::Tient(stocke))
        return true;
    return TexteAnsi::Representable(stocke)
        && TexteAnsi::VersOctets(stocke).size() <= TexteAnsi::VersOctets(avant).size();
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
    Precedent_ = Lire();
}

void TControleVerifie::Retablir(const TEtat &etat)
{
    Montrer(etat.Contenu);
    PlacerCurseur(etat.Ancre, etat.Position);
}

void TControleVerifie::Effacer()
{
    Remplacer(QString());
}

void TControleVerifie::ContenuChange()
{
    if (Occupe_)
        return;
    const QScopedValueRollback<bool> occupe(Occupe_, true);
    TEtat etat = Lire();
    const QString corrige = Corriger(etat.Contenu);
    if (!LectureSeule() && Acceptable(Stocke(corrige), Stocke(Precedent_.Contenu))) {
        if (corrige != etat.Contenu) {
            etat.Contenu = corrige;
            Retablir(etat);
        }
        Precedent_ = etat;
        return;
    }
    Retablir(Precedent_);
    QApplication::beep();
}

void TControleVerifie::CurseurDeplace()
{
    // During a change the cursor may move before the content is checked:
    // only a cursor over the accepted content is noted.
    if (Occupe_)
        return;
    TEtat etat = Lire();
    if (etat.Contenu == Precedent_.Contenu)
        Precedent_ = std::move(etat);
}
