#include "CommandesCarnet.h"

#include "BilanCarnet.h"
#include "CsvCarnet.h"
#include "ERefusCarnet.h"
#include "ImportCarnet.h"
#include "JsonCarnet.h"
#include "MessagesSysteme.h"
#include "RechercheCarnet.h"
#include "SortieCarnet.h"
#include "GardeRemplacement.h"
#include "TexteChamp.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace CommandesCarnet {

namespace {

using MessagesSysteme::Cite;

void Afficher(std::FILE *flux, const QString &texte)
{
    std::fputs(qPrintable(texte + u'\n'), flux);
    std::fflush(flux);
}

QString Fiches(qsizetype n)
{
    return n == 1 ? QStringLiteral("1\u00A0fiche") : QStringLiteral("%1\u00A0fiches").arg(n);
}

bool MemeFichier(const QString &a, const QString &b)
{
    struct stat etatA {}, etatB {};
    return ::stat(QFile::encodeName(a).constData(), &etatA) == 0 && ::stat(QFile::encodeName(b).constData(), &etatB) == 0
        && etatA.st_dev == etatB.st_dev && etatA.st_ino == etatB.st_ino;
}

// The CSV to import, from a file or from standard input. Standard input is
// copied to a temporary file first: the reader goes through the file twice
// and never holds it whole.
struct TSourceCsv {
    explicit TSourceCsv(const QString &nom)
    {
        if (nom != u"-") {
            Fichier.setFileName(nom);
            if (QFileInfo(nom).isDir())
                throw ERefusCarnet(QStringLiteral("%1 est un dossier, pas un fichier CSV").arg(Cite(nom)));
            if (!Fichier.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                throw ERefusCarnet(QStringLiteral("lecture de %1 impossible\u00A0: %2")
                                       .arg(Cite(nom), QFile::exists(nom) ? QStringLiteral("accès refusé")
                                                                          : QStringLiteral("fichier introuvable")));
            Source = &Fichier;
            return;
        }
        QFile entree;
        if (!entree.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered) || !Copie.open())
            throw ERefusCarnet(QStringLiteral("lecture de l'entrée standard impossible"));
        QByteArray bloc(1 << 20, Qt::Uninitialized);
        qint64 lu = 0;
        while ((lu = entree.read(bloc.data(), bloc.size())) > 0)
            if (Copie.write(bloc.constData(), lu) != lu)
                throw ERefusCarnet(QStringLiteral("copie de l'entrée standard impossible\u00A0: %1").arg(Copie.errorString()));
        if (lu < 0)
            throw ERefusCarnet(QStringLiteral("lecture de l'entrée standard impossible"));
        Source = &Copie;
    }
    QFile Fichier;
    QTemporaryFile Copie;
    QIODevice *Source = nullptr;
};

// Asks on the terminal; without one, only --oui lets a replacement go on.
bool Confirmer(const TDemande &demande, const QString &changements)
{
    Afficher(stdout, changements);
    if (demande.Oui)
        return true;
    if (demande.Arguments.value(0) == u"-" || !::isatty(STDIN_FILENO))
        throw ERefusCarnet(QStringLiteral("sans terminal pour le confirmer, un remplacement demande --oui"));
    std::fputs(qPrintable(QStringLiteral("Remplacer le carnet\u00A0? [o/N] ")), stdout);
    std::fflush(stdout);
    char reponse[16] = {};
    if (!std::fgets(reponse, sizeof reponse, stdin))
        return false;
    return reponse[0] == 'o' || reponse[0] == 'O';
}

}

int Exporter(const TDemande &demande)
{
    if (demande.Format != u"csv" && demande.Format != u"json")
        throw ERefusCarnet(QStringLiteral("format inconnu %1\u00A0: csv ou json").arg(Cite(demande.Format)));
    QChar separateur;
    if (demande.Separateur == u";" || demande.Separateur == u",")
        separateur = demande.Separateur[0];
    else if (demande.Separateur == u"tab" || demande.Separateur == u"\t")
        separateur = u'\t';
    else
        throw ERefusCarnet(QStringLiteral("séparateur %1 refusé\u00A0: «\u00A0;\u00A0», «\u00A0,\u00A0» ou «\u00A0tab\u00A0»")
                               .arg(Cite(demande.Separateur)));
    if (demande.Format == u"json" && demande.SeparateurDonne)
        throw ERefusCarnet(QStringLiteral("--separateur ne s'applique qu'au format csv"));
    if (!demande.Sortie.isEmpty() && demande.Sortie != u"-" && MemeFichier(demande.Sortie, demande.Carnet))
        throw ERefusCarnet(QStringLiteral("%1 est le carnet lui-même\u00A0: choisissez un autre fichier de sortie")
                               .arg(Cite(demande.Sortie)));
    const FichierFiches::TFiches fiches = BilanCarnet::ChargerCarnet(demande.Carnet);
    TSortieCarnet sortie(demande.Sortie);
    if (demande.Format == u"json")
        JsonCarnet::Ecrire(fiches, sortie);
    else
        CsvCarnet::Ecrire(fiches, separateur, sortie);
    sortie.Terminer();
    return 0;
}

int Importer(const TDemande &demande)
{
    if (demande.Arguments.size() != 1)
        throw ERefusCarnet(QStringLiteral("indiquez un seul fichier CSV à importer («\u00A0-\u00A0» pour l'entrée standard)"));
    const QString nom = demande.Arguments[0];
    ImportCarnet::TCsvLu lu;
    {
        TSourceCsv source(nom);
        lu = ImportCarnet::LireCsv(*source.Source);
    }
    if (lu.Codage == TLecteurCsv::Windows1252)
        Afficher(stderr, QStringLiteral("gravolin-carnet\u00A0: %1 n'est pas en UTF-8\u00A0; il est lu en Windows-1252.")
                             .arg(nom == u"-" ? QStringLiteral("l'entrée standard") : Cite(nom)));
    const qsizetype lignes = static_cast<qsizetype>(lu.Fiches.size());

    ImportCarnet::TOptions options;
    options.Remplacer = demande.Remplacer;
    options.MalgreVerrou = demande.MalgreVerrou;
    options.NouveauCarnet = demande.NouveauCarnet;
    options.Confirmer = [&demande](const QString &changements) { return Confirmer(demande, changements); };
    const ImportCarnet::TBilan bilan = ImportCarnet::Importer(demande.Carnet, std::move(lu.Fiches), options);

    if (!bilan.Ecrit && demande.Remplacer)
        Afficher(stdout, QStringLiteral("Le fichier donne exactement les fiches du carnet\u00A0: rien à remplacer."));
    else if (!bilan.Ecrit)
        Afficher(stdout, QStringLiteral("Aucune fiche dans %1\u00A0: le carnet est inchangé.").arg(Cite(nom)));
    else if (demande.Remplacer)
        Afficher(stdout, QStringLiteral("Carnet remplacé\u00A0: %1 au lieu de %2. La version remplacée est gardée "
                                        "dans %3.")
                             .arg(Fiches(bilan.Apres), Fiches(bilan.Avant),
                                  Cite(GardeRemplacement::Chemin(demande.Carnet))));
    else
        Afficher(stdout, QStringLiteral("%1 %2 à %3 (%4 en tout).")
                             .arg(Fiches(lignes), lignes == 1 ? QStringLiteral("ajoutée") : QStringLiteral("ajoutées"),
                                  Cite(demande.Carnet))
                             .arg(bilan.Apres));
    for (const QString &avertissement : bilan.Avertissements)
        Afficher(stderr, QStringLiteral("gravolin-carnet\u00A0: %1").arg(avertissement));
    return 0;
}

int Verifier(const TDemande &demande)
{
    if (!demande.Arguments.isEmpty())
        throw ERefusCarnet(QStringLiteral("argument en trop\u00A0: %1").arg(Cite(demande.Arguments[0])));
    Afficher(stdout, QStringLiteral("Carnet\u00A0: %1").arg(demande.Carnet));
    BilanCarnet::TBilan bilan;
    try {
        bilan = BilanCarnet::Verifier(demande.Carnet);
    } catch (const ERefusCarnet &) {
        Afficher(stdout, QStringLiteral("Lisible\u00A0: non"));
        throw;
    }
    Afficher(stdout, QStringLiteral("Fiches\u00A0: %1").arg(bilan.Fiches));
    Afficher(stdout, QStringLiteral("Fiches vides\u00A0: %1").arg(bilan.FichesVides));
    Afficher(stdout, QStringLiteral("Octets après la dernière fiche entière\u00A0: %1").arg(bilan.OctetsApresDerniere));
    Afficher(stdout, QStringLiteral("Lisible\u00A0: oui"));
    for (const QString &attention : bilan.Attentions)
        Afficher(stdout, attention);
    return 0;
}

int Chercher(const TDemande &demande)
{
    if (demande.Arguments.size() != 1 || RechercheCarnet::Replier(demande.Arguments[0]).trimmed().isEmpty())
        throw ERefusCarnet(QStringLiteral("indiquez un seul texte à chercher (entre guillemets s'il a des espaces)"));
    const FichierFiches::TFiches fiches = BilanCarnet::ChargerCarnet(demande.Carnet);
    const auto trouvees = RechercheCarnet::Chercher(fiches, demande.Arguments[0]);
    QString texte;
    for (const RechercheCarnet::TTrouvee &trouvee : trouvees) {
        const TFiche &fiche = fiches[static_cast<std::size_t>(trouvee.Numero - 1)];
        texte += QStringLiteral("%1\t%2\t%3\t%4\u00A0: %5\n")
                     .arg(trouvee.Numero)
                     .arg(RechercheCarnet::UneLigne(TexteChamp::Lire(fiche.Nom)),
                          RechercheCarnet::UneLigne(TexteChamp::Lire(fiche.Telephone)), trouvee.Champ, trouvee.Extrait);
    }
    TSortieCarnet sortie({});
    sortie.Ecrire(texte.toUtf8());
    return trouvees.empty() ? 1 : 0;
}

}

namespace CommandesCarnet {

int Sauvegardes(const TDemande &)
{
    throw ERefusCarnet(QStringLiteral("pas encore"));
}

int Restaurer(const TDemande &)
{
    throw ERefusCarnet(QStringLiteral("pas encore"));
}

}
