// gravolin-carnet: the logbook of Le Gravolin from the command line.

#include "BilanCarnet.h"
#include "CheminFichier.h"
#include "CsvCarnet.h"
#include "ECarnetModifie.h"
#include "EInOutError.h"
#include "ERefusCarnet.h"
#include "ImportCarnet.h"
#include "JsonCarnet.h"
#include "TexteAnsi.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSaveFile>
#include <QTranslator>

#include <cstdio>

namespace {

void Afficher(std::FILE *flux, const QString &texte)
{
    std::fputs(qPrintable(texte + u'\n'), flux);
}

[[noreturn]] void Refuser(const QString &raison)
{
    throw ERefusCarnet(raison);
}

QString Chemin(const QString &chemin)
{
    return QDir::toNativeSeparators(chemin);
}

// To standard output, or atomically to a file: a failed export never
// leaves half a file in place of an older one.
void Sortir(const QByteArray &octets, const QString &sortie)
{
    if (sortie.isEmpty()) {
        QFile standard;
        if (!standard.open(stdout, QIODevice::WriteOnly) || standard.write(octets) != octets.size()
            || !standard.flush())
            Refuser(QStringLiteral("écriture sur la sortie standard impossible : %1").arg(standard.errorString()));
        return;
    }
    QSaveFile fichier(sortie);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size() || !fichier.flush()) {
        const QString raison = fichier.errorString();
        fichier.cancelWriting();
        Refuser(QStringLiteral("écriture de %1 impossible : %2").arg(Chemin(sortie), raison));
    }
    if (!fichier.commit())
        Refuser(QStringLiteral("écriture de %1 impossible : %2").arg(Chemin(sortie), fichier.errorString()));
}

// The options of every command; --carnet defaults to the program's own.
struct TOptions {
    QCommandLineOption Carnet{{QStringLiteral("c"), QStringLiteral("carnet")},
                              QStringLiteral("Le carnet à utiliser (par défaut : %1).").arg(Chemin(CheminFichier())),
                              QStringLiteral("CHEMIN"), CheminFichier()};
    QCommandLineOption Format{QStringLiteral("format"), QStringLiteral("csv (par défaut) ou json."),
                              QStringLiteral("FORMAT"), QStringLiteral("csv")};
    QCommandLineOption Separateur{QStringLiteral("separateur"),
                                  QStringLiteral("Séparateur du CSV : « , » (par défaut) ou « ; »."),
                                  QStringLiteral("CARACTÈRE"), QStringLiteral(",")};
    QCommandLineOption Sortie{{QStringLiteral("o"), QStringLiteral("sortie")},
                              QStringLiteral("Le fichier à écrire (par défaut : la sortie standard)."),
                              QStringLiteral("FICHIER")};
};

int Exporter(const QCommandLineParser &analyseur, const TOptions &options)
{
    const QString nomFormat = analyseur.value(options.Format);
    const QString choixSeparateur = analyseur.value(options.Separateur);
    if (nomFormat != u"csv" && nomFormat != u"json")
        Refuser(QStringLiteral("format inconnu « %1 » : csv ou json").arg(nomFormat));
    if (choixSeparateur != u"," && choixSeparateur != u";")
        Refuser(QStringLiteral("séparateur « %1 » refusé : « , » ou « ; »").arg(choixSeparateur));
    if (nomFormat == u"json" && analyseur.isSet(options.Separateur))
        Refuser(QStringLiteral("--separateur ne s'applique qu'au format csv"));

    const QString carnet = analyseur.value(options.Carnet);
    const QString sortie = analyseur.value(options.Sortie);
    if (!sortie.isEmpty() && QFileInfo(sortie) == QFileInfo(carnet))
        Refuser(QStringLiteral("%1 est le carnet lui-même : choisissez un autre fichier de sortie").arg(Chemin(sortie)));
    const FichierFiches::TFiches fiches = BilanCarnet::ChargerCarnet(carnet);
    Sortir(nomFormat == u"json" ? JsonCarnet::Ecrire(fiches) : CsvCarnet::Ecrire(fiches, choixSeparateur[0]), sortie);
    return 0;
}

int Importer(const QCommandLineParser &analyseur, const TOptions &options, const QString &csv)
{
    QFile fichier(csv);
    if (!fichier.open(QIODevice::ReadOnly))
        Refuser(QStringLiteral("lecture de %1 impossible : %2").arg(Chemin(csv), fichier.errorString()));
    const QByteArray octets = fichier.readAll();
    if (fichier.error() != QFileDevice::NoError)
        Refuser(QStringLiteral("lecture de %1 impossible : %2").arg(Chemin(csv), fichier.errorString()));

    const QString carnet = analyseur.value(options.Carnet);
    const qsizetype ajoutees = ImportCarnet::ImporterCsv(carnet, octets);
    if (ajoutees == 0)
        Afficher(stdout, QStringLiteral("Aucune fiche dans %1 : le carnet est inchangé.").arg(Chemin(csv)));
    else
        Afficher(stdout, QStringLiteral("%1 fiche(s) ajoutée(s) à %2.").arg(ajoutees).arg(Chemin(carnet)));
    return 0;
}

int Verifier(const QCommandLineParser &analyseur, const TOptions &options)
{
    const QString carnet = analyseur.value(options.Carnet);
    Afficher(stdout, QStringLiteral("Carnet : %1").arg(Chemin(carnet)));
    BilanCarnet::TBilan bilan;
    try {
        bilan = BilanCarnet::Verifier(carnet);
    } catch (const EInOutError &) {
        Afficher(stdout, QStringLiteral("Lisible : non"));
        throw;
    }
    Afficher(stdout, QStringLiteral("Fiches : %1").arg(bilan.Fiches));
    Afficher(stdout, QStringLiteral("Fiches vides : %1").arg(bilan.FichesVides));
    Afficher(stdout, QStringLiteral("Octets après la dernière fiche entière : %1").arg(bilan.OctetsApresDerniere));
    Afficher(stdout, QStringLiteral("Lisible : oui"));
    return 0;
}

const QString AideCommande = QStringLiteral("exporter, importer ou verifier ; "
                                            "« gravolin-carnet COMMANDE --help » donne ses options.");

int Executer(const QCoreApplication &application)
{
    const QStringList arguments = application.arguments();
    QCommandLineParser analyseur;
    analyseur.setApplicationDescription(
        QStringLiteral("Exporte, importe ou vérifie le carnet de pêche de Le Gravolin."));
    // Qt's own --help text has no French translation in Qt 6.4.
    const QCommandLineOption aide({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide."));
    analyseur.addOption(aide);
    analyseur.addVersionOption();
    analyseur.addPositionalArgument(QStringLiteral("commande"), AideCommande);
    // A first look for the command, whose options then join the parser.
    analyseur.parse(arguments);
    const QString commande = analyseur.positionalArguments().value(0);

    const TOptions options;
    if (commande == u"exporter" || commande == u"importer" || commande == u"verifier")
        analyseur.clearPositionalArguments();
    if (commande == u"exporter") {
        analyseur.addPositionalArgument(commande, QStringLiteral("Écrit toutes les fiches, dans l'ordre, en CSV ou en JSON."),
                                        commande);
        analyseur.addOptions({options.Format, options.Separateur, options.Carnet, options.Sortie});
    } else if (commande == u"importer") {
        analyseur.addPositionalArgument(commande,
                                        QStringLiteral("Ajoute au carnet une fiche par ligne du fichier CSV, "
                                                       "après les avoir toutes vérifiées."),
                                        QStringLiteral("importer FICHIER.csv"));
        analyseur.addOption(options.Carnet);
    } else if (commande == u"verifier") {
        analyseur.addPositionalArgument(commande, QStringLiteral("Compte les fiches et dit si le carnet peut être lu."),
                                        commande);
        analyseur.addOption(options.Carnet);
    }
    analyseur.process(arguments);
    if (analyseur.isSet(aide))
        analyseur.showHelp(0);

    if (commande.isEmpty())
        Refuser(QStringLiteral("indiquez une commande : exporter, importer ou verifier (--help pour l'aide)"));
    const QStringList positionnels = analyseur.positionalArguments();
    if (commande == u"exporter" && positionnels.size() == 1)
        return Exporter(analyseur, options);
    if (commande == u"importer" && positionnels.size() == 2)
        return Importer(analyseur, options, positionnels[1]);
    if (commande == u"verifier" && positionnels.size() == 1)
        return Verifier(analyseur, options);
    if (commande == u"importer")
        Refuser(QStringLiteral("indiquez un seul fichier CSV à importer"));
    if (commande == u"exporter" || commande == u"verifier")
        Refuser(QStringLiteral("argument en trop : « %1 »").arg(positionnels.value(1)));
    Refuser(QStringLiteral("commande inconnue « %1 » : %2").arg(commande, AideCommande));
}

}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gravolin-carnet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GRAVOLIN_VERSION));
    // Qt's own texts (--help, option errors) in French.
    QTranslator traducteur;
    if (traducteur.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&traducteur);

    // Without the codec every text would be read and written as nothing.
    if (!TexteAnsi::CodageDisponible()) {
        Afficher(stderr, QStringLiteral("gravolin-carnet : le codage windows-1252 du carnet manque à cette "
                                         "installation de Qt (construite sans ICU). Rien n'a été lu ni écrit."));
        return 1;
    }

    try {
        return Executer(application);
    } catch (const ERefusCarnet &refus) {
        Afficher(stderr, QStringLiteral("gravolin-carnet : %1.").arg(refus.Message()));
    } catch (const EInOutError &erreur) {
        Afficher(stderr, QStringLiteral("gravolin-carnet : %1. Rien n'a été écrit.").arg(erreur.Message()));
    } catch (const ECarnetModifie &modifie) {
        Afficher(stderr, QStringLiteral("gravolin-carnet : %1 Rien n'a été écrit.").arg(modifie.Message()));
    }
    return 1;
}
