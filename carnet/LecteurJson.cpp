/*
 * Cuts a JSON array into its objects with a small byte scanner, has Qt parse them one at a time,
 * and hands each over as a row of text fields. The constructor runs through the whole source once
 * to check the syntax and collect the keys, then rewinds; Lire() makes the second run with the
 * same pair of steps, Suivant() to cut and Analyser() to parse. Both runs share the block buffer,
 * the position Ici_ and the state Etat_, so Recommencer() must come between them.
 */
#include "LecteurJson.h"

#include "ERefusCarnet.h"
#include "LibellesChamps.h"
#include "MessagesSysteme.h"
#include "NomColonne.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

using MessagesSysteme::Cite;
using MessagesSysteme::Nombre;

// The scanner borrows Qt's codes for the faults it finds itself, so its refusals read like the
// parser's. A code with no case of its own falls through to the general wording at the end.
QString Raison(QJsonParseError::ParseError erreur)
{
    switch (erreur) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("objet non fermé par «\u00A0}\u00A0»");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("«\u00A0:\u00A0» manquant après une clé");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("tableau non fermé par «\u00A0]\u00A0»");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("«\u00A0,\u00A0» manquante entre deux valeurs");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("valeur illisible");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("le fichier finit au milieu d'un nombre");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("nombre illisible");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("séquence d'échappement inconnue après «\u00A0\\\u00A0»");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("texte qui n'est pas de l'UTF-8");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("texte non fermé par «\u00A0\"\u00A0»");
    case QJsonParseError::MissingObject:
        return QStringLiteral("objet ou tableau attendu");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("imbrication trop profonde");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("document trop grand");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("données après la fin du JSON");
    case QJsonParseError::NoError:
        break;
    }
    return QStringLiteral("erreur de syntaxe");
}

// The largest block read at once; a smaller source gets a smaller buffer, see Regarder().
constexpr qint64 TailleBloc = qint64(1) << 20;

// Takes an int so that the -1 of Regarder() at the end of the source is simply not white space,
// which stops Espaces().
bool EstEspace(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The byte-order mark of UTF-16, which JSON does not allow (an editor's
// « Unicode »).
bool EstUtf16(QByteArrayView debut)
{
    return debut.startsWith("\xff\xfe") || debut.startsWith("\xfe\xff");
}

// An entry's number as the « Fiche » column of a spreadsheet gives it: a
// whole number from 1, within what a double holds exactly; "" otherwise.
QString NumeroDeFiche(double nombre)
{
    constexpr double PlusGrandExact = 9007199254740992.0; // 2^53
    // Put as a negation so that a NaN fails too. 12.0 gives "12"; 0, 2.5 and -3 give "".
    if (!(nombre >= 1 && nombre <= PlusGrandExact) || std::trunc(nombre) != nombre)
        return {};
    return QString::number(static_cast<qint64>(nombre));
}

// UTF-8 continuation bytes (10xxxxxx) move the byte count but not the column: "é", bytes C3 A9,
// adds 2 to Octet and 1 to Colonne.
void Avancer(TLecteurJson::TPosition &position, char octet)
{
    ++position.Octet;
    if (octet == '\n') {
        ++position.Ligne;
        position.Colonne = 1;
    } else if ((static_cast<unsigned char>(octet) & 0xc0) != 0x80) {
        ++position.Colonne;
    }
}

}

TLecteurJson::TLecteurJson(QIODevice &source, const QString &nom)
    : Source_(source)
    , Nom_(nom)
{
    // A first pass checks every object and gathers the keys.
    Recommencer();
    // peek() leaves the bytes in place, so the scan that follows still starts at byte 0, as Ici_
    // says.
    if (EstUtf16(Source_.peek(2)))
        throw ERefusCarnet(
            QStringLiteral("%1 est en UTF-16, que le JSON n'admet pas\u00A0: enregistrez le fichier en UTF-8").arg(Nom_));
    QByteArray objet;
    TPosition debut;
    while (Suivant(objet, debut)) {
        if (Fiches_++ == 0)
            PremiereLigne_ = static_cast<int>(debut.Ligne);
        const QJsonObject fiche = Analyser(objet, debut);
        for (auto champ = fiche.begin(); champ != fiche.end(); ++champ)
            if (!Cles_.contains(champ.key()))
                Cles_ << champ.key();
    }
    // The export of an empty logbook, « [] »: its columns go without saying.
    if (Fiches_ == 0)
        for (const TLibelleChamp &libelle : LibellesChamps)
            Cles_ << libelle.Nom.toString();
    // The first matching key wins. Its index is compared with the column number in Lire(); -1,
    // when there is none, equals no column.
    const auto fiche = std::find_if(Cles_.cbegin(), Cles_.cend(), NomColonne::EstFiche);
    if (fiche != Cles_.cend())
        CleFiche_ = fiche - Cles_.cbegin();
    // The first pass left Etat_ at Fini: without this, Suivant() would return false at once and no
    // entry would be read.
    Recommencer();
}

// Resets the scan but keeps what the first pass learned (keys, count, first line). With Place_
// equal to Lus_, the old block counts as used up and the next Regarder() reads afresh.
void TLecteurJson::Recommencer()
{
    Source_.seek(0);
    Place_ = Lus_ = 0;
    Ici_ = {};
    Etat_ = Debut;
    Elements_ = 0;
}

int TLecteurJson::Regarder()
{
    if (Place_ == Lus_) {
        // Sized once, between 4096 bytes and TailleBloc: a file of 200 bytes gets 4096, one of 10
        // MB gets 1 MiB.
        if (Tampon_.isEmpty())
            Tampon_.resize(std::clamp(Source_.size(), qint64(4096), TailleBloc));
        Lus_ = std::max<qint64>(Source_.read(Tampon_.data(), Tampon_.size()), 0);
        Place_ = 0;
        if (Lus_ == 0)
            return -1;
    }
    // Unsigned, or a byte 0xff would come out as -1, the end, and the 0xef of a byte-order mark
    // would never compare equal.
    return static_cast<unsigned char>(Tampon_[Place_]);
}

// Place_ and Ici_ must move together, or messages would point to the wrong place; Suivant() does
// the same by hand for whole blocks.
int TLecteurJson::Octet()
{
    const int c = Regarder();
    if (c >= 0)
        Avancer(Ici_, Tampon_[Place_++]);
    return c;
}

void TLecteurJson::Espaces()
{
    while (EstEspace(Regarder()))
        Octet();
}

void TLecteurJson::Fin()
{
    Espaces();
    if (Regarder() >= 0)
        Refuser(Ici_, Raison(QJsonParseError::GarbageAtEnd));
    Etat_ = Fini;
}

void TLecteurJson::Refuser(const TPosition &position, const QString &raison) const
{
    // Octet counts from 0 while lines and columns count from 1, hence the + 1.
    throw ERefusCarnet(QStringLiteral("%1 n'est pas un JSON valide, ligne %2, colonne %3 (octet %4)\u00A0: %5\u00A0; "
                                      "corrigez le fichier ou exportez le carnet à nouveau")
                           .arg(Nom_, Nombre(position.Ligne), Nombre(position.Colonne), Nombre(position.Octet + 1), raison));
}

// Etat_ goes from Debut to Tableau and then Apres, back to Tableau after a comma, and to Fini at
// the closing bracket; a lone object goes Debut, Seul, Fini. In Tableau and Seul the next byte
// should be the object's opening brace, not yet consumed.
bool TLecteurJson::Suivant(QByteArray &objet, TPosition &debut)
{
    if (Etat_ == Fini)
        return false;
    if (Etat_ == Debut) {
        if (Regarder() == 0xef) {
            for (int i = 0; i < 3; ++i)
                Octet();
            // The mark's three bytes moved the column to 2 (one lead byte, two continuations),
            // though an editor shows nothing there. Octet stays at 3, the true offset.
            Ici_.Colonne = 1;
        }
        Espaces();
        const int c = Regarder();
        if (c == '[') {
            Octet();
            Espaces();
            // An empty array is accepted here, right after the opening bracket; a "]" that follows
            // a comma is refused further down.
            if (Regarder() == ']') {
                Octet();
                Fin();
                return false;
            }
            Etat_ = Tableau;
        } else if (c == '{') {
            Etat_ = Seul;
        } else {
            Refuser(Ici_, Raison(QJsonParseError::MissingObject));
        }
    } else if (Etat_ == Apres) {
        Espaces();
        const int c = Regarder();
        if (c == ']') {
            Octet();
            Fin();
            return false;
        }
        if (c != ',')
            Refuser(Ici_, Raison(c < 0 ? QJsonParseError::UnterminatedArray : QJsonParseError::MissingValueSeparator));
        Octet();
        Espaces();
        Etat_ = Tableau;
    }

    const int c = Regarder();
    if (c < 0)
        Refuser(Ici_, Raison(QJsonParseError::UnterminatedArray));
    if (c != '{') {
        // Reached by a trailing comma, as in [{},].
        if (c == ']')
            Refuser(Ici_, Raison(QJsonParseError::IllegalValue));
        throw ERefusCarnet(QStringLiteral("%1, ligne %2\u00A0: l'élément %3 du tableau n'est pas une fiche "
                                          "(un objet entre «\u00A0{\u00A0}\u00A0»)\u00A0; corrigez le fichier")
                               .arg(Nom_, Nombre(Ici_.Ligne), Nombre(Elements_ + 1)));
    }
    // Up to the brace that closes this one, brackets within texts aside.
    debut = Ici_;
    objet.clear();
    // These three outlive the inner loop, so an object, a text or an escape may straddle two
    // blocks. In {"a":[1]} the depth runs 1, 2, 1, 0. Braces and brackets are counted alike: {] is
    // cut as an object too, and Analyser() then refuses it.
    int profondeur = 0;
    bool texte = false;
    bool echappe = false;
    for (bool ferme = false; !ferme;) {
        if (Regarder() < 0)
            Refuser(Ici_, Raison(texte ? QJsonParseError::UnterminatedString : QJsonParseError::UnterminatedObject));
        // A block at a time: the file may be large.
        const char *octets = Tampon_.constData();
        qsizetype i = Place_;
        for (; i < Lus_ && !ferme; ++i) {
            const char octet = octets[i];
            if (texte) {
                if (echappe)
                    echappe = false;
                else if (octet == '\\')
                    echappe = true;
                else if (octet == '"')
                    texte = false;
            } else if (octet == '"') {
                texte = true;
            } else if (octet == '{' || octet == '[') {
                ++profondeur;
            } else if (octet == '}' || octet == ']') {
                // The loop still steps i past this brace before it stops, so the closing brace is
                // part of what is appended below.
                ferme = --profondeur == 0;
            }
        }
        objet.append(octets + Place_, i - Place_);
        for (qsizetype k = Place_; k < i; ++k)
            Avancer(Ici_, octets[k]);
        Place_ = i;
    }
    ++Elements_;
    // For a lone object, whatever follows is checked before the object is handed over.
    if (Etat_ == Seul)
        Fin();
    else
        Etat_ = Apres;
    return true;
}

QJsonObject TLecteurJson::Analyser(const QByteArray &objet, const TPosition &debut) const
{
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(objet, &erreur);
    if (erreur.error != QJsonParseError::NoError) {
        // Qt's offset counts from the start of the object, so the bytes are walked again from
        // debut: an object at byte 100 with a fault at offset 7 gives byte 107, shown as 108.
        TPosition position = debut;
        for (qsizetype i = 0; i < std::min<qsizetype>(erreur.offset, objet.size()); ++i)
            Avancer(position, objet[i]);
        Refuser(position, Raison(erreur.error));
    }
    return document.object();
}

bool TLecteurJson::EstJson(QIODevice &source)
{
    const qint64 position = source.pos();
    QByteArray debut = source.seek(0) ? source.read(4096) : QByteArray();
    source.seek(position);
    if (debut.startsWith("\xef\xbb\xbf")) {
        debut.remove(0, 3);
    } else if (EstUtf16(debut)) {
        // Told a JSON file by its brackets, to be refused as one.
        debut.remove(0, 2);
        // Dropping the zero bytes turns ASCII in UTF-16 back into plain bytes, whichever the byte
        // order.
        debut.removeIf([](char octet) { return octet == 0; });
    }
    const QByteArray utile = debut.trimmed();
    return utile.startsWith('[') || utile.startsWith('{');
}

bool TLecteurJson::Lire(TLigne &ligne)
{
    // The header comes from the first pass, without touching the source; it takes the line of the
    // first object, or 1 for an empty array.
    if (Lues_ < 0) {
        ligne.Ligne = PremiereLigne_;
        ligne.Champs = Cles_;
        ligne.Nombre = Cles_.size();
        ligne.Blanche = false;
        Lues_ = 0;
        return true;
    }
    QByteArray objet;
    TPosition debut;
    if (!Suivant(objet, debut))
        return false;
    const QJsonObject fiche = Analyser(objet, debut);
    ligne.Ligne = static_cast<int>(debut.Ligne);
    ligne.Blanche = false;
    ligne.Nombre = Cles_.size();
    // Grown but not shrunk: a caller may pass the same row again, and Nombre says how many fields
    // count.
    if (ligne.Champs.size() < Cles_.size())
        ligne.Champs.resize(Cles_.size());
    for (qsizetype k = 0; k < Cles_.size(); ++k) {
        const QJsonValue valeur = fiche.value(Cles_[k]);
        const auto refuser = [&](const QString &raison) {
            // Suivant() is already past this object, so a further call would go on with the next
            // one; Lues_ has not counted the refused row.
            throw ERefusLigne(QStringLiteral("ligne %1, champ %2\u00A0: %3").arg(Nombre(ligne.Ligne), Cite(Cles_[k]), raison));
        };
        if (valeur.isDouble() && k == CleFiche_) {
            ligne.Champs[k] = NumeroDeFiche(valeur.toDouble());
            if (ligne.Champs[k].isEmpty())
                refuser(QStringLiteral("un numéro de fiche est un nombre entier à partir de 1, pas %1")
                            .arg(QString::number(valeur.toDouble(), 'g', QLocale::FloatingPointShortest)));
            continue;
        }
        if (valeur.isDouble())
            refuser(QStringLiteral("un texte entre guillemets est attendu, pas un nombre\u00A0: le carnet garde le texte "
                                   "tel qu'il est écrit, «\u00A0007\u00A0» ou «\u00A00,40\u00A0», qu'un nombre perd"));
        if (!valeur.isString() && !valeur.isNull() && !valeur.isUndefined())
            refuser(QStringLiteral("un texte entre guillemets est attendu, pas %1")
                        .arg(valeur.isBool()    ? QStringLiteral("une valeur logique")
                             : valeur.isArray() ? QStringLiteral("un tableau")
                                                : QStringLiteral("un objet")));
        // A null or missing key gives an empty string here, which also clears what a reused row
        // held before.
        ligne.Champs[k] = valeur.toString();
    }
    ++Lues_;
    return true;
}

qsizetype TLecteurJson::LignesAuPlus()
{
    // Counted by the first pass, so nothing is read again. The header is left out: with 3 entries
    // this gives 3 before and after it, then 2 once an entry is read.
    return Fiches_ - std::max<qsizetype>(Lues_, 0);
}
