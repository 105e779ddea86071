#include "ChampVerifie.h"

#include "ChampFiche.h"
#include "TexteAnsi.h"

#include <QApplication>
#include <QScopedValueRollback>

namespace {

// A text shown from the file may be over 255 bytes once its lone line
// breaks count as CR LF: the user may still shorten it.
bool Acceptable(const QString &stocke, const QString &avant)
{
    if (ChampFiche::Tient(stocke))
        return true;
    return TexteAnsi::Representable(stocke)
        && TexteAnsi::VersOctets(stocke).size() <= TexteAnsi::VersOctets(avant).size();
}

}

QString TChampVerifie::Texte() const
{
    return Stocke(Lire().Contenu);
}

void TChampVerifie::Remplacer(const QString &texte)
{
    {
        const QScopedValueRollback<bool> occupe(Occupe_, true);
        Montrer(texte);
    }
    Precedent_ = Lire();
}

void TChampVerifie::Retablir(const TEtat &etat)
{
    Montrer(etat.Contenu);
    PlacerCurseur(etat.Ancre, etat.Position);
}

void TChampVerifie::Effacer()
{
    Remplacer(QString());
}

void TChampVerifie::ContenuChange()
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

void TChampVerifie::CurseurDeplace()
{
    // During a change the cursor may move before the content is checked:
    // only a cursor over the accepted content is noted.
    if (Occupe_)
        return;
    TEtat etat = Lire();
    if (etat.Contenu == Precedent_.Contenu)
        Precedent_ = std::move(etat);
}
