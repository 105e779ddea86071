// gravolin-carnet: the logbook of Le Gravolin from the command line.

#include "Affichage.h"
#include "AideCarnet.h"
#include "CheminFichier.h"
#include "CommandesCarnet.h"
#include "ERefusCarnet.h"
#include "MessagesSysteme.h"
#include "TexteAnsi.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <exception>
#include <new>
#include <unistd.h>

namespace {

using MessagesSysteme::Cite;
using Affichage::Ecrire;

// A failure said on standard error; a reader gone there has nothing to be
// told.
void Signaler(const QString &texte)
{
    // main calls this from inside its catch blocks, where an ELecteurParti let out would not be
    // caught by the handler beside them. Swallowing it here lets main go on to return its exit
    // status.
    try {
        Ecrire(STDERR_FILENO, texte);
    } catch (const ELecteurParti &) {
    }
}

// Lire both checks the command against this list and prints it in two of its refusals. A name
// added here without a branch of its own in Executer would fall through to Restaurer, which is
// that function's last line.
const QStringList CommandesConnues = AideCarnet::Noms();

// The options as one object, because they are told apart by address: Propres returns pointers to
// these members and Lire looks its own pointers up in that list. Both must come from the same
// instance, which has to outlive the list.
struct TOptions {
    QCommandLineOption Aide{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption Version{{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption Carnet{{QStringLiteral("c"), QStringLiteral("carnet")}, {}, QStringLiteral("CHEMIN")};
    QCommandLineOption Format{QStringLiteral("format"), {}, QStringLiteral("FORMAT")};
    QCommandLineOption Separateur{QStringLiteral("separateur"), {}, QStringLiteral("CARACTÈRE")};
    QCommandLineOption Sortie{{QStringLiteral("o"), QStringLiteral("sortie")}, {}, QStringLiteral("FICHIER")};
    QCommandLineOption Remplacer{QStringLiteral("remplacer")};
    QCommandLineOption Ajouter{QStringLiteral("ajouter")};
    QCommandLineOption Oui{QStringLiteral("oui")};
    QCommandLineOption Essai{QStringLiteral("essai")};
    QCommandLineOption NouveauCarnet{QStringLiteral("nouveau-carnet")};
    QCommandLineOption MalgreVerrou{QStringLiteral("malgre-verrou")};
    QCommandLineOption Silencieux{{QStringLiteral("q"), QStringLiteral("silencieux")}};
    QCommandLineOption Champ{QStringLiteral("champ"), {}, QStringLiteral("CHAMP")};
    QCommandLineOption Supprimer{QStringLiteral("supprimer"), {}, QStringLiteral("N")};

    // Which command takes which option (the common ones aside).
    QList<const QCommandLineOption *> Propres(const QString &commande) const
    {
        if (commande == u"exporter")
            return {&Format, &Separateur, &Sortie, &Silencieux};
        if (commande == u"importer")
            return {&Remplacer, &Ajouter, &Oui, &Essai, &NouveauCarnet, &MalgreVerrou};
        if (commande == u"restaurer")
            return {&MalgreVerrou};
        if (commande == u"chercher")
            return {&Champ};
        if (commande == u"copies")
            return {&Supprimer};
        // A command without options of its own gets an empty list, so Lire refuses it everything
        // but the common options.
        return {};
    }
};

// Reads the command line into a request; help and version are printed
// here. Qt's parser messages are replaced by French ones of our style.
int Lire(const QStringList &arguments, TDemande &demande)
{
    const TOptions options;
    QCommandLineParser analyseur;
    analyseur.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    analyseur.addOptions({options.Aide, options.Version, options.Carnet, options.Format, options.Separateur,
                          options.Sortie, options.Remplacer, options.Oui, options.NouveauCarnet, options.MalgreVerrou,
                          options.Silencieux, options.Champ, options.Ajouter, options.Supprimer, options.Essai});
    // parse only reports failure, where QCommandLineParser::process would print Qt's message and
    // exit. The result is kept aside until version and help have been answered, so --help still
    // works beside a mistyped option.
    const bool lu = analyseur.parse(arguments);
    QStringList positionnels = analyseur.positionalArguments();
    // Filled before anything can be refused below: after a throw, main still reads the command
    // from the request to choose the exit status and the end of the message. value(0) gives an
    // empty string when there is no positional argument.
    demande.Commande = positionnels.value(0);
    if (demande.Commande == u"vérifier")
        demande.Commande = QStringLiteral("verifier");
    const QString carnetParDefaut = CheminFichier();

    if (analyseur.isSet(options.Version)) {
        Ecrire(STDOUT_FILENO, QStringLiteral("gravolin-carnet %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    // Answered before the command is checked, so help asked with an unknown command gives the
    // general text when AideCarnet::Commande returns nothing for it, and status 0.
    if (analyseur.isSet(options.Aide)) {
        const QString aide = AideCarnet::Commande(demande.Commande, carnetParDefaut);
        Ecrire(STDOUT_FILENO, aide.isEmpty() ? AideCarnet::Generale(carnetParDefaut) : aide);
        return 0;
    }
    if (!lu) {
        const QStringList inconnues = analyseur.unknownOptionNames();
        // Qt gives the names without dashes; they are put back by length, « x » becoming -x and «
        // sorti » becoming --sorti. The first unknown name is the one reported.
        if (!inconnues.isEmpty())
            throw ERefusCarnet(QStringLiteral("option inconnue %1 (--help pour l'aide)")
                                   .arg(Cite((inconnues[0].size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + inconnues[0])));
        // An option takes the argument after it as its value, so one left without a value stands
        // last: « exporter --format » names --format.
        throw ERefusCarnet(QStringLiteral("valeur manquante après %1").arg(Cite(arguments.constLast())));
    }
    if (demande.Commande.isEmpty())
        throw ERefusCarnet(QStringLiteral("indiquez une commande\u00A0: %1 (--help pour l'aide)")
                               .arg(CommandesConnues.join(QStringLiteral(", "))));
    if (!CommandesConnues.contains(demande.Commande))
        throw ERefusCarnet(QStringLiteral("commande inconnue %1\u00A0: %2 (--help pour l'aide)")
                               .arg(Cite(demande.Commande), CommandesConnues.join(QStringLiteral(", "))));
    const auto propres = options.Propres(demande.Commande);
    // The twelve options that belong to particular commands; help, version and carnet are left out
    // because they go with any command. A new option has to be added here as well as in addOptions
    // and Propres: forgotten here, it would be accepted and ignored by the commands it does not
    // concern. The message uses the last name, the long one.
    for (const QCommandLineOption *option : {&options.Format, &options.Separateur, &options.Sortie,
                                             &options.Remplacer, &options.Oui, &options.NouveauCarnet,
                                             &options.MalgreVerrou, &options.Silencieux, &options.Champ,
                                             &options.Ajouter, &options.Supprimer, &options.Essai})
        if (analyseur.isSet(*option) && !propres.contains(option))
            throw ERefusCarnet(QStringLiteral("l'option %1 ne s'applique pas à %2")
                                   .arg(Cite(QStringLiteral("--") + option->names().constLast()), Cite(demande.Commande)));

    // The command itself goes, leaving its arguments. The list cannot be empty here, since an
    // empty command was refused above.
    positionnels.removeFirst();
    demande.Arguments = positionnels;
    demande.Carnet = analyseur.isSet(options.Carnet) ? analyseur.value(options.Carnet) : carnetParDefaut;
    // Kept apart from the value so that « --format= », given but empty, differs from no option at
    // all.
    demande.FormatDonne = analyseur.isSet(options.Format);
    if (demande.FormatDonne)
        demande.Format = analyseur.value(options.Format);
    demande.SeparateurDonne = analyseur.isSet(options.Separateur);
    if (demande.SeparateurDonne)
        demande.Separateur = analyseur.value(options.Separateur);
    // No such flag for this one, Champ or Supprimer: value() is empty for an option not given, so
    // absent and empty look the same to the command.
    demande.Sortie = analyseur.value(options.Sortie);
    demande.Remplacer = analyseur.isSet(options.Remplacer);
    demande.Ajouter = analyseur.isSet(options.Ajouter);
    demande.Oui = analyseur.isSet(options.Oui);
    demande.Essai = analyseur.isSet(options.Essai);
    demande.NouveauCarnet = analyseur.isSet(options.NouveauCarnet);
    demande.MalgreVerrou = analyseur.isSet(options.MalgreVerrou);
    demande.Silencieux = analyseur.isSet(options.Silencieux);
    demande.Champ = analyseur.value(options.Champ);
    demande.Supprimer = analyseur.value(options.Supprimer);
    // No exit status yet: main takes zero or more as final and goes on to Executer on a negative
    // number.
    return -1;
}

int Executer(const TDemande &demande)
{
    if (AideCarnet::SansArgument(demande.Commande) && !demande.Arguments.isEmpty())
        throw ERefusCarnet(QStringLiteral("argument en trop\u00A0: %1").arg(Cite(demande.Arguments[0])));
    if (demande.Commande == u"exporter")
        return CommandesCarnet::Exporter(demande);
    if (demande.Commande == u"importer")
        return CommandesCarnet::Importer(demande);
    if (demande.Commande == u"verifier")
        return CommandesCarnet::Verifier(demande);
    if (demande.Commande == u"chercher")
        return CommandesCarnet::Chercher(demande);
    if (demande.Commande == u"sauvegardes")
        return CommandesCarnet::Sauvegardes(demande);
    if (demande.Commande == u"ouvrir-tableur")
        return CommandesCarnet::OuvrirTableur(demande);
    if (demande.Commande == u"ouvrir-sauvegardes")
        return CommandesCarnet::OuvrirSauvegardes(demande);
    if (demande.Commande == u"copies")
        return CommandesCarnet::Copies(demande);
    // Reached by elimination, not by a test: Lire has let through known names alone, and restaurer
    // is the one left.
    return CommandesCarnet::Restaurer(demande);
}

// What stays true after a failure: said only where something could have
// been written.
QString Suite(const TDemande &demande)
{
    // A promise made on behalf of the commands: it holds as long as Importer and Restaurer throw
    // before they replace the logbook.
    if (demande.Commande == u"importer" || demande.Commande == u"restaurer")
        return QStringLiteral(" Le carnet est inchangé.");
    // Said for a named file only. On standard output, chosen by « - » or by default, part of the
    // export may already have gone out.
    if (demande.Commande == u"exporter" && !demande.Sortie.isEmpty() && demande.Sortie != u"-")
        return QStringLiteral(" Rien n'a été écrit.");
    return {};
}

QString Phrase(QString message)
{
    // Most refusals are thrown without a final stop, and Suite's sentence, which begins with a
    // space, may follow.
    if (!message.endsWith(u'.') && !message.endsWith(u'?') && !message.endsWith(u'!'))
        message += u'.';
    return message;
}

}

int main(int argc, char *argv[])
{
    // A reader that went away, or a file-size limit, must make a write fail
    // with its error, not end the program before it lets go of the lock or
    // says why.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    // Declared outside the try so that the handlers and statutErreur still see the command after a
    // throw. The lambda holds a reference and is called last; a failure before Lire has noted the
    // command therefore gives 1.
    TDemande demande;
    const auto statutErreur = [&demande] { return demande.Commande == u"chercher" ? 2 : 1; };
    try {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("gravolin-carnet"));
        QCoreApplication::setApplicationVersion(QStringLiteral(GRAVOLIN_VERSION));
        // Without the codec every text would be read and written as nothing.
        if (!TexteAnsi::CodageDisponible()) {
            Signaler(QStringLiteral("gravolin-carnet\u00A0: le codage windows-1252 du carnet manque à cette "
                                    "installation de Qt (construite sans ICU). Rien n'a été lu ni écrit.\n"));
            return 1;
        }
        const int statut = Lire(QCoreApplication::arguments(), demande);
        if (statut >= 0)
            return statut;
        return Executer(demande);
    } catch (const ELecteurParti &) {
        // What cat gets: ended by the signal, with nothing said. Only now,
        // the lock and any temporary file let go.
        std::signal(SIGPIPE, SIG_DFL);
        // A blocked SIGPIPE is inherited from the parent process; raise would then leave it
        // pending and the program would end as if normally.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        ::sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
        std::raise(SIGPIPE);
        // 128 + 13, the status a shell shows for a SIGPIPE death, in case raise returns.
        return 141;
    } catch (const ERefusCarnet &refus) {
        // Both texts go into one arg call, which replaces the markers in a single pass: a « %2 »
        // inside the refusal, from a file name for instance, stays as it is.
        Signaler(QStringLiteral("gravolin-carnet\u00A0: %1%2\n").arg(Phrase(refus.Message()), Suite(demande)));
    } catch (const std::bad_alloc &) {
        // Must stand before std::exception, its base class, which would otherwise take it.
        Signaler(QStringLiteral("gravolin-carnet\u00A0: mémoire insuffisante.%1\n").arg(Suite(demande)));
    } catch (const std::exception &erreur) {
        Signaler(QStringLiteral("gravolin-carnet\u00A0: erreur inattendue (%1).%2\n")
                     .arg(QString::fromLocal8Bit(erreur.what()), Suite(demande)));
    } catch (...) {
        Signaler(QStringLiteral("gravolin-carnet\u00A0: erreur inattendue.%1\n").arg(Suite(demande)));
    }
    return statutErreur();
}
