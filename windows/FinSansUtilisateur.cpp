/*
 * Tries a normal save, and on any exception keeps its message, attempts a recovery copy, then
 * reports both on stderr as one line.
 */
#include "FinSansUtilisateur.h"

#include "Gestionnaire.h"
#include "TTableFiches.h"

#include <cstdio>

namespace {

void Dire(const QString &texte)
{
    // The temporary byte array lives until fputs returns, so the pointer stays valid.
    std::fputs(texte.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

}

bool EnregistrerSansUtilisateur(TTableFiches &fiches)
{
    QString erreur;
    try {
        fiches.EnregistrerFiches();
        return true;
    } catch (...) {
        erreur = MessageErreurEnCours();
    }
    // Also when another program changed the logbook: with nobody to ask,
    // its version is never replaced.
    const QString secours = fiches.EcrireSecours();
    // Both arguments are substituted in one pass, so a path containing "%2" stays intact.
    Dire(QStringLiteral("gravolin : le carnet %1 n'a pas pu être enregistré avant la fin du programme (%2). ")
             .arg(fiches.Chemin(), erreur));
    Dire(secours.isEmpty() ? QStringLiteral("Aucune copie de secours n'a pu être écrite.\n")
                           : QStringLiteral("Copie de secours : %1\n").arg(secours));
    // False even when the recovery copy was written.
    return false;
}
