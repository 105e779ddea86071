/*
 * Builds the command-line help from one constant table: the list of names, the main page, a
 * command's own page and the test for a missing argument all walk Commandes, so an entry added
 * there shows up in each of them. No state is kept between calls. Both pages include the same
 * block of common options, into which the caller's default logbook path is put.
 */
#include "AideCarnet.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace AideCarnet {

namespace {

// The strings are literals with static storage, so the pointers hold for the whole run.
// QString::fromUtf16 is given no length and reads up to the terminating zero.
struct TCommande {
    const char16_t *Nom;
    // Pasted straight after Nom, so a text here brings its own leading space: "importer" and "
    // FICHIER" give "importer FICHIER". SansArgument reads its first character, so it must never
    // be null.
    const char16_t *Arguments;
    const char16_t *Role;
    // One example a line, the one that changes nothing first: the main help
    // shows only that one.
    const char16_t *Exemples;
    // Already laid out, with each line's indentation and final newline; Commande adds only the
    // heading above and a blank line below.
    const char16_t *Options;
};

// The order here is the order of Noms() and of the main help. Neighbouring literals are joined
// with nothing between them, so the space between two words has to stay inside one of the pieces.
const TCommande Commandes[] = {
    {u"exporter", u"",
     u"Écrit toutes les fiches, dans l'ordre du carnet, en CSV (UTF-8, lu tel quel par LibreOffice et Excel), en "
     u"JSON, ou en classeur ODS ou XLSX (une feuille, chaque cellule un texte\u00A0: rien n'y devient nombre, date ni "
     u"formule).",
     u"gravolin-carnet exporter --sortie carnet.ods\n"
     u"gravolin-carnet exporter --format json --sortie carnet.json",
     u"  --format FORMAT        csv (par défaut), json, ods ou xlsx\u00A0; sans --format, un fichier de sortie en .ods "
     u"ou .xlsx choisit ce format.\n"
     u"  --separateur CARACTÈRE séparateur du CSV\u00A0: «\u00A0;\u00A0» (par défaut, celui des tableurs en français), «\u00A0,\u00A0» ou "
     u"«\u00A0tab\u00A0».\n"
     u"  -o, --sortie FICHIER   le fichier à écrire\u00A0; «\u00A0-\u00A0» ou rien\u00A0: la sortie standard.\n"
     u"  -q, --silencieux       ne dit pas, sur la sortie d'erreur, combien de fiches sont écrites et où.\n"},
    {u"importer", u" FICHIER",
     u"Ajoute au carnet une fiche par ligne du fichier (CSV, JSON comme l'écrit «\u00A0exporter --format json\u00A0», "
     u"ou la première feuille d'un classeur ODS ou XLSX), "
     u"après les avoir toutes vérifiées\u00A0; avec "
     u"--remplacer, les fiches du carnet deviennent exactement les lignes du fichier. «\u00A0-\u00A0» lit l'entrée standard.",
     u"gravolin-carnet importer nouvelles-fiches.csv\n"
     u"gravolin-carnet importer --remplacer --essai carnet.ods\n"
     u"gravolin-carnet importer --remplacer carnet.ods",
     u"  --remplacer            le carnet devient le fichier (un export modifié dans un tableur)\u00A0; la version "
     u"remplacée est gardée dans sauvegardes/.\n"
     u"  --ajouter              ajoute même un fichier qui ressemble à un export du carnet modifié.\n"
     u"  --oui                  remplace sans poser la question (obligatoire sans terminal).\n"
     u"  --essai                avec --remplacer, dit tout ce qui changerait, fiche par fiche, et ne change rien.\n"
     u"  --nouveau-carnet       commence un carnet neuf là où un carnet connu a disparu.\n"
     u"  --malgre-verrou        passe outre le verrou d'un Gravolin ouvert sur un autre ordinateur.\n"},
    {u"verifier", u"",
     u"Compte les fiches, dit si le carnet se lit en entier et s'il est lisible par d'autres utilisateurs. "
     u"«\u00A0vérifier\u00A0» est accepté aussi.",
     u"gravolin-carnet verifier", u""},
    {u"chercher", u" TEXTE",
     u"Liste les fiches qui contiennent chacun des mots du texte, dans n'importe quel ordre, sans tenir compte des "
     u"majuscules, des accents, du style d'apostrophe ni des sauts de ligne\u00A0: numéro, date, lieu et passages trouvés. Statut 0 si une fiche contient le texte, 1 si aucune, 2 en cas d'erreur.",
     u"gravolin-carnet chercher brochet",
     u"  --champ CHAMP          cherche dans ce seul champ\u00A0: date, alcool, resultats, lieu ou meteo.\n"},
    {u"sauvegardes", u"",
     u"Liste les versions du carnet gardées à chaque enregistrement (la plus récente d'abord), avec leur date et "
     u"leur nombre de fiches.",
     u"gravolin-carnet sauvegardes", u""},
    {u"ouvrir-tableur", u"",
     u"Écrit le carnet en classeur ODS dans le dossier des documents, sous un nom daté (lisible par vous seul), et "
     u"l'ouvre dans le tableur par défaut. «\u00A0importer --remplacer\u00A0» y rapporte ensuite vos modifications.",
     u"gravolin-carnet ouvrir-tableur", u""},
    {u"ouvrir-sauvegardes", u"",
     u"Ouvre le dossier des sauvegardes du carnet dans le gestionnaire de fichiers.",
     u"gravolin-carnet ouvrir-sauvegardes", u""},
    {u"restaurer", u" N",
     u"Remet la version numéro N de «\u00A0sauvegardes\u00A0» à la place du carnet\u00A0; la version actuelle est gardée à "
     u"son tour.",
     u"gravolin-carnet sauvegardes\n"
     u"gravolin-carnet restaurer 2",
     u"  --malgre-verrou        passe outre le verrou d'un Gravolin ouvert sur un autre ordinateur.\n"},
    {u"copies", u"",
     u"Liste les copies de secours du carnet, écrites quand il n'a pas pu être enregistré (la plus récente "
     u"d'abord)\u00A0: date, nombre de fiches et chemin. Le programme les propose à l'ouverture du carnet.",
     u"gravolin-carnet copies\n"
     u"gravolin-carnet copies --supprimer 2",
     u"  --supprimer N          efface la copie numéro N de la liste.\n"},
};

// Splitting keeps empty parts, so the list has at least one element and first() in Generale is
// valid. A newline at the end of Exemples would add an empty example and turn the heading of
// Commande into the plural.
QStringList Exemples(const TCommande &commande)
{
    return QString::fromUtf16(commande.Exemples).split(u'\n');
}

// The path is put in by a single arg() call, so a "%1" inside it is not expanded again.
QString Communes(const QString &carnetParDefaut)
{
    return QStringLiteral("Options communes\u00A0:\n"
                          "  -c, --carnet CHEMIN    le carnet à utiliser (par défaut\u00A0: %1).\n"
                          "  -h, --help             affiche cette aide.\n"
                          "  -v, --version          affiche la version.\n")
        .arg(carnetParDefaut);
}

}

QStringList Noms()
{
    QStringList noms;
    for (const TCommande &commande : Commandes)
        noms << QString::fromUtf16(commande.Nom);
    return noms;
}

// False for an unknown name as well as for a command that shows an argument, so this alone does
// not tell the two apart. The comparison is exact: "vérifier" with its accent matches no entry
// here, only "verifier" does.
bool SansArgument(const QString &commande)
{
    return std::any_of(std::begin(Commandes), std::end(Commandes), [&commande](const TCommande &connue) {
        return commande == QString::fromUtf16(connue.Nom) && *connue.Arguments == u'\0';
    });
}

QString Generale(const QString &carnetParDefaut)
{
    QString texte = QStringLiteral("Utilisation\u00A0: gravolin-carnet COMMANDE [OPTIONS]\n\n"
                                   "Le carnet de pêche de Le Gravolin en ligne de commande.\n\n"
                                   "Commandes\u00A0:\n");
    // The four texts go through one arg() call, which replaces all the markers in a single pass: a
    // percent sign in a role or an example is not taken for a marker, as it could be with chained
    // calls.
    for (const TCommande &commande : Commandes)
        texte += QStringLiteral("  %1%2\n      %3\n      Exemple\u00A0: %4\n")
                     .arg(QString::fromUtf16(commande.Nom), QString::fromUtf16(commande.Arguments),
                          QString::fromUtf16(commande.Role), Exemples(commande).first());
    // Each command's block ends in a newline, so this second one makes the blank line before the
    // common options.
    return texte + u'\n' + Communes(carnetParDefaut)
        + QStringLiteral("\n«\u00A0gravolin-carnet COMMANDE --help\u00A0» donne les options d'une commande.\n");
}

QString Commande(const QString &nom, const QString &carnetParDefaut)
{
    for (const TCommande &commande : Commandes) {
        if (nom != QString::fromUtf16(commande.Nom))
            continue;
        const QStringList exemples = Exemples(commande);
        // The template indents the first example by two spaces, and the separator of join() gives
        // the same indent to the following ones. With two examples, %4 becomes "Exemples" and %5
        // becomes two lines.
        QString texte = QStringLiteral("Utilisation\u00A0: gravolin-carnet %1%2 [OPTIONS]\n\n%3\n\n%4\u00A0:\n  %5\n\n")
                            .arg(nom, QString::fromUtf16(commande.Arguments), QString::fromUtf16(commande.Role),
                                 exemples.size() == 1 ? QStringLiteral("Exemple") : QStringLiteral("Exemples"),
                                 exemples.join(QStringLiteral("\n  ")));
        const QString options = QString::fromUtf16(commande.Options);
        // Without options the heading is dropped too. Otherwise the text ends in its own newline,
        // and the one added here leaves a blank line before the common options.
        if (!options.isEmpty())
            texte += QStringLiteral("Options\u00A0:\n") + options + u'\n';
        return texte + Communes(carnetParDefaut);
    }
    // A null QString, for which isEmpty() is true. The page of a known command is never empty, so
    // callers can recognise an unknown name by that.
    return {};
}

}
