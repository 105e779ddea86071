// The commands behind the desktop entry's actions: no terminal is there to
// read a question, so they ask none.

#include "CommandesCarnet.h"

#include "Affichage.h"
#include "ERefusCarnet.h"
#include "MessagesSysteme.h"
#include "OdsCarnet.h"
#include "SauvegardesCarnet.h"
#include "SortieCarnet.h"
#include "AppelsSysteme.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace CommandesCarnet {

namespace {

using MessagesSysteme::Cite;

void Ouvrir(const QString &chemin)
{
    // Left to run on its own: the spreadsheet may stay open for hours.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {chemin}))
        throw ERefusCarnet(QStringLiteral("xdg-open n'a pas pu être lancé pour ouvrir %1 (paquet xdg-utils)").arg(Cite(chemin)));
}

// A dated name in the documents folder that no file has yet: a sheet the
// angler edited earlier the same day is never written over.
QString NomLibre()
{
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir().mkpath(dossier))
        throw ERefusCarnet(QStringLiteral("le dossier des documents %1 ne peut pas être créé").arg(Cite(dossier)));
    const QString base = dossier + QStringLiteral("/Carnet de pêche ") + QDate::currentDate().toString(Qt::ISODate);
    for (int rang = 1; rang < 1000; ++rang) {
        const QString nom = base + (rang == 1 ? QString() : QStringLiteral(" (%1)").arg(rang)) + QStringLiteral(".ods");
        if (!QFileInfo::exists(nom) && !QFileInfo(nom).isSymLink())
            return nom;
    }
    throw ERefusCarnet(QStringLiteral("trop de classeurs du jour dans %1").arg(Cite(dossier)));
}

}

int OuvrirTableur(const TDemande &demande)
{
    const QString nom = NomLibre();
    // Where one fishes is no one else's business: 0600, whatever the umask.
    TSortieCarnet sortie(nom);
    const QStringList avertissements = OdsCarnet::Ecrire(demande.Carnet, sortie);
    sortie.Terminer();
    Affichage::Afficher(STDOUT_FILENO, QStringLiteral("Carnet écrit dans %1. Pour y rapporter vos modifications\u00A0: "
                                                      "gravolin-carnet importer --remplacer %1")
                                           .arg(Cite(nom)));
    for (const QString &avertissement : avertissements)
        Affichage::Afficher(STDERR_FILENO, QStringLiteral("gravolin-carnet\u00A0: %1.").arg(avertissement));
    Ouvrir(nom);
    return 0;
}

int OuvrirSauvegardes(const TDemande &demande)
{
    const QString dossier = SauvegardesCarnet::Dossier(demande.Carnet);
    // Made as every save makes it (0700): the first one has not come yet.
    if (const int erreur = AppelsSysteme::CreerDossiers(dossier))
        throw ERefusCarnet(QStringLiteral("le dossier des sauvegardes %1 ne peut pas être créé\u00A0: %2")
                               .arg(Cite(dossier), TexteErreurSysteme(erreur)));
    Ouvrir(dossier);
    return 0;
}

}
