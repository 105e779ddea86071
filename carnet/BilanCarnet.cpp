/*
 * Loads or walks the logbook for the commands and turns a failed read into ERefusCarnet with a
 * French message. LireCarnet and ChargerPourEcrire load it whole through TraceCarnets::Charger and
 * differ in what a missing file means. ParcourirCarnet hands it over in slices and goes back to
 * LireCarnet to word a missing file. Verifier draws its counts and warnings from a whole load.
 */
#include "BilanCarnet.h"

#include "ECarnetIntrouvable.h"
#include "EInOutError.h"
#include "ERefusCarnet.h"
#include "LibellesChamps.h"
#include "MessagesSysteme.h"
#include "TraceCarnets.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace BilanCarnet {

namespace {

// Octets[0] is the length of the text, so bytes left over after a zero length do not count. A
// field holding one space makes the entry non-empty.
bool EstVide(const TFiche &fiche)
{
    return std::all_of(ChampsEnOrdre.begin(), ChampsEnOrdre.end(),
                       [&fiche](TChaine255 TFiche::*champ) { return (fiche.*champ).Octets[0] == 0; });
}

QString Droits(mode_t mode)
{
    // The mask drops the file type bits: mode 0100644 gives "0644".
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

// What others than the owner may read: the logbook tells where one fishes.
QStringList Attentions(const QString &chemin)
{
    QStringList attentions;
    struct stat etat {};
    // stat() follows links, so the rights are those of the target. One read bit for the group or
    // for others is enough: 0640 warns, 0600 does not. When stat() fails no warning is added.
    if (::stat(QFile::encodeName(chemin).constData(), &etat) == 0 && (etat.st_mode & (S_IRGRP | S_IROTH)) != 0)
        attentions << QStringLiteral("Attention\u00A0: le carnet peut être lu par d'autres utilisateurs (droits %1)\u00A0; "
                                     "«\u00A0chmod 600 %2\u00A0» le rend privé.")
                          .arg(Droits(etat.st_mode), chemin);
    const QString dossier = QFileInfo(chemin).absolutePath();
    // For a folder the execute bits count too, since they let others reach a file whose name they
    // know: 0711 warns.
    if (::stat(QFile::encodeName(dossier).constData(), &etat) == 0
        && (etat.st_mode & (S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH)) != 0)
        attentions << QStringLiteral("Attention\u00A0: le dossier du carnet est ouvert aux autres utilisateurs (droits "
                                     "%1)\u00A0; «\u00A0chmod 700 %2\u00A0» le rend privé.")
                          .arg(Droits(etat.st_mode), dossier);
    return attentions;
}

}

void RefuserLecture(const QString &chemin, const EInOutError &erreur)
{
    if (QFileInfo(chemin).isDir())
        throw ERefusCarnet(QStringLiteral("%1 est un dossier\u00A0: indiquez le fichier du carnet (--carnet)")
                               .arg(MessagesSysteme::Cite(chemin)));
    throw ERefusCarnet(QStringLiteral("lecture du carnet %1 impossible\u00A0: %2")
                           .arg(MessagesSysteme::Cite(chemin), TexteErreurSysteme(erreur)));
}

FichierFiches::TCarnetLu LireCarnet(const QString &chemin)
{
    FichierFiches::TCarnetLu lu;
    try {
        lu = TraceCarnets::Charger(chemin);
    } catch (const ECarnetIntrouvable &introuvable) {
        throw ERefusCarnet(introuvable.Message());
    } catch (const EInOutError &erreur) {
        RefuserLecture(chemin, erreur);
    }
    // Charger can return normally for a missing file, with Empreinte.Absent set; a command that
    // only reads has nothing to work on then.
    if (lu.Empreinte.Absent)
        throw ERefusCarnet(QStringLiteral("aucun carnet à %1").arg(MessagesSysteme::Cite(chemin)));
    return lu;
}

FichierFiches::TCarnetLu ChargerPourEcrire(const QString &chemin, bool nouveauCarnet)
{
    try {
        // A result with Empreinte.Absent set is passed on as it is: TCarnetPris tests that flag
        // before it keeps a version.
        return TraceCarnets::Charger(chemin, nouveauCarnet ? TraceCarnets::TSiAbsent::CommencerVide
                                                           : TraceCarnets::TSiAbsent::Refuser);
    } catch (const ECarnetIntrouvable &introuvable) {
        throw ERefusCarnet(introuvable.Message()
                           + QStringLiteral(" Pour commencer un carnet neuf à sa place\u00A0: --nouveau-carnet"));
    } catch (const EInOutError &erreur) {
        RefuserLecture(chemin, erreur);
    }
}

void ParcourirCarnet(const QString &chemin, const FichierFiches::TLireFiches &lire)
{
    bool present = false;
    std::size_t fiches = 0;
    try {
        // Slices already given to lire are not taken back if a later read fails. An EInOutError
        // thrown by lire itself would be worded as a failed read of the logbook, so it should not
        // let one out.
        present = FichierFiches::Parcourir(chemin, [&](std::span<const TFiche> tranche) {
            lire(tranche);
            fiches += tranche.size();
        });
    } catch (const EInOutError &erreur) {
        RefuserLecture(chemin, erreur);
    }
    // Refused as a whole load would be: a logbook seen before and now
    // missing is named as such.
    if (!present) {
        // Called for its exception, not its result. The throw below is reached only if the file
        // appeared between the two reads.
        LireCarnet(chemin);
        throw ERefusCarnet(QStringLiteral("aucun carnet à %1").arg(MessagesSysteme::Cite(chemin)));
    }
    // Remembered as a whole load remembers it.
    FichierFiches::TEmpreinte lu;
    lu.Absent = false;
    lu.Taille = QFileInfo(chemin).size();
    // Reached only after a complete walk, so a partial count is never recorded.
    TraceCarnets::NoterEnregistrement(chemin, fiches, lu);
}

TBilan Verifier(const QString &chemin)
{
    const FichierFiches::TCarnetLu lu = LireCarnet(chemin);
    TBilan bilan;
    bilan.Fiches = static_cast<qint64>(lu.Fiches.size());
    // Empty entries are also part of Fiches: the two counts are not to be added.
    bilan.FichesVides = std::count_if(lu.Fiches.begin(), lu.Fiches.end(), EstVide);
    bilan.OctetsApresDerniere = lu.Reste.size();
    bilan.Reste = lu.Reste;
    bilan.Attentions = Attentions(chemin);
    return bilan;
}

QStringList LignesHexa(const QByteArray &octets, qint64 debut)
{
    QStringList lignes;
    for (qsizetype i = 0; i < octets.size(); i += 16) {
        const QByteArray morceau = octets.mid(i, 16);
        QString lisibles;
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned they fail the second. Both ways they show as a dot.
        for (const char octet : morceau)
            lisibles += octet >= 0x20 && octet < 0x7f ? QChar(QLatin1Char(octet)) : QChar(u'.');
        // Sixteen bytes take 16 * 2 digits and 15 spaces, hence 47; the negative width pads on the
        // right, so a short last line keeps its bar aligned. lisibles goes in last because it may
        // hold a "%1" that a later arg() would replace.
        lignes << QStringLiteral("  %1  %2 |%3|")
                      .arg(debut + i, 8, 16, QLatin1Char('0'))
                      .arg(QString::fromLatin1(morceau.toHex(' ')), -47)
                      .arg(lisibles);
    }
    return lignes;
}

}
