/*
 * Words the warning that the list of known logbooks has failed, and shows it unless that same
 * problem was the last one told.
 */
#include "MemoireCarnets.h"

#include "BoiteMessage.h"
#include "TraceCarnets.h"

QString AvisMemoireEnPanne()
{
    // Holds the last problem told: A, A, B, A gives told, silent, told, told. A working spell does
    // not clear it.
    static QString dit;
    const QString probleme = TraceCarnets::ProblemeMemoire();
    if (probleme.isEmpty() || probleme == dit)
        return {};
    dit = probleme;
    return QStringLiteral("Le Gravolin ne peut pas se souvenir de ses carnets\u00A0: la liste des carnets déjà "
                          "lus, %1, ne peut pas être lue ou tenue à jour. Si un carnet manque (disque non monté, "
                          "fichier déplacé), il vous sera demandé quoi faire au lieu d'en commencer un vide.\n\n"
                          "Rendez ce dossier modifiable et ce fichier ordinaire pour que la liste serve de "
                          "nouveau.")
        .arg(probleme);
}

void DireMemoireEnPanne(QWidget *fenetre)
{
    if (const QString avis = AvisMemoireEnPanne(); !avis.isEmpty())
        MontrerAvis(fenetre, QMessageBox::Warning, avis);
}
