#include "ImportCarnet.h"

#include "TexteChamp.h"
#include "LibellesChamps.h"
#include "CsvCarnet.h"
#include "ERefusCarnet.h"
#include "FichierFiches.h"
#include "TexteAnsi.h"
#include "VerrouCarnet.h"

namespace ImportCarnet {

namespace {

// The text as the window would store it: the memo writes each line break
// as CR LF, a single-line edit has none and takes a space instead.
QString TexteAStocker(const QString &texte, bool plusieursLignes)
{
    QString stocke = TexteChamp::AvecSautsCRLF(texte);
    if (!plusieursLignes)
        stocke.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return stocke;
}

QString PremierCaractereAbsent(const QString &texte)
{
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const qsizetype longueur = texte[i].isHighSurrogate() && i + 1 < texte.size() ? 2 : 1;
        const QStringView caractere = QStringView(texte).mid(i, longueur);
        if (!TexteAnsi::Representable(caractere))
            return caractere.toString();
        i += longueur - 1;
    }
    return {};
}

void VerifierChamp(const QString &texte, int ligne, const TLibelleChamp &colonne)
{
    const auto refuser = [&](const QString &raison) {
        throw ERefusCarnet(QStringLiteral("ligne %1, champ « %2 » : %3").arg(ligne).arg(colonne.Nom).arg(raison));
    };
    if (!TexteAnsi::Representable(texte))
        refuser(QStringLiteral("le caractère « %1 » n'existe pas dans le carnet (Windows-1252)")
                    .arg(PremierCaractereAbsent(texte)));
    // One byte per character in Windows-1252.
    const qsizetype octets = texte.size();
    if (octets > LongueurMaxTexte)
        refuser(QStringLiteral("%1 octets (sauts de ligne comptés pour deux), %2 au plus")
                    .arg(octets)
                    .arg(LongueurMaxTexte));
}

TFiche FicheDepuisLigne(const CsvCarnet::TLigneCsv &ligne)
{
    const qsizetype attendues = static_cast<qsizetype>(LibellesChamps.size());
    if (ligne.Champs.size() < attendues)
        throw ERefusCarnet(QStringLiteral("ligne %1, champ « %2 » : absent (%3 colonnes au lieu de %4)")
                               .arg(ligne.Ligne)
                               .arg(LibellesChamps[static_cast<std::size_t>(ligne.Champs.size())].Nom)
                               .arg(ligne.Champs.size())
                               .arg(attendues));
    if (ligne.Champs.size() > attendues)
        throw ERefusCarnet(QStringLiteral("ligne %1 : colonne en trop après le champ « %2 » (%3 colonnes au lieu de %4)")
                               .arg(ligne.Ligne)
                               .arg(LibellesChamps.back().Nom)
                               .arg(ligne.Champs.size())
                               .arg(attendues));
    TFiche fiche{};
    for (std::size_t i = 0; i < LibellesChamps.size(); ++i) {
        const TLibelleChamp &colonne = LibellesChamps[i];
        const QString texte = TexteAStocker(ligne.Champs[static_cast<qsizetype>(i)], colonne.PlusieursLignes);
        VerifierChamp(texte, ligne.Ligne, colonne);
        TexteChamp::Ecrire(fiche.*colonne.Champ, texte);
    }
    return fiche;
}

// The logbook, held against the program and other imports until saved.
struct TCarnetPris {
    explicit TCarnetPris(const QString &chemin) : Verrou(chemin) {}
    TVerrouCarnet Verrou;
    FichierFiches::TCarnetLu Lu;
};

void PrendreCarnet(const QString &chemin, TCarnetPris &carnet)
{
    // A folder where no lock can be made (read-only) is no reason to refuse:
    // the save still checks that nobody changed the file meanwhile.
    if (carnet.Verrou.Prendre() == TVerrouCarnet::DejaOuvert)
        throw ERefusCarnet(QStringLiteral("le carnet est ouvert dans Le Gravolin : fermez-le avant d'importer"));
    carnet.Lu = FichierFiches::Charger(chemin);
    const qint64 enTrop = carnet.Lu.Empreinte.Taille % TailleFiche;
    if (enTrop != 0)
        throw ERefusCarnet(QStringLiteral("le carnet se termine par %1 octets qui ne forment pas une fiche "
                                          "entière ; l'importation les effacerait")
                               .arg(enTrop));
}

}

FichierFiches::TFiches FichesDepuisCsv(const QByteArray &csv)
{
    const std::vector<CsvCarnet::TLigneCsv> lignes = CsvCarnet::Lire(csv);
    FichierFiches::TFiches fiches;
    fiches.reserve(lignes.size());
    for (const CsvCarnet::TLigneCsv &ligne : lignes)
        fiches.push_back(FicheDepuisLigne(ligne));
    return fiches;
}

qsizetype ImporterCsv(const QString &chemin, const QByteArray &csv)
{
    FichierFiches::TFiches nouvelles = FichesDepuisCsv(csv);
    if (nouvelles.empty())
        return 0;
    const auto ajoutees = static_cast<qsizetype>(nouvelles.size());
    TCarnetPris carnet(chemin);
    PrendreCarnet(chemin, carnet);
    FichierFiches::TFiches &fiches = carnet.Lu.Fiches;
    // Into a new logbook the entries go as they are: filling a second table
    // as large costs more, in fresh memory, than all the rest of the import.
    if (fiches.empty()) {
        fiches = std::move(nouvelles);
    } else {
        fiches.reserve(fiches.size() + nouvelles.size());
        fiches.insert(fiches.end(), nouvelles.begin(), nouvelles.end());
    }
    FichierFiches::Enregistrer(chemin, fiches, carnet.Lu.Reste, carnet.Lu.Empreinte);
    return ajoutees;
}

}
