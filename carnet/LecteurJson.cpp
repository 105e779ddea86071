#include "LecteurJson.h"

#include "ERefusCarnet.h"
#include "LibellesChamps.h"
#include "MessagesSysteme.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

using MessagesSysteme::Cite;
using MessagesSysteme::Nombre;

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

struct TPosition {
    qsizetype Ligne = 1;
    qsizetype Colonne = 1; // in characters
};

TPosition Position(const QByteArray &octets, qsizetype decalage)
{
    TPosition position;
    for (qsizetype i = 0; i < std::min(decalage, octets.size()); ++i) {
        if (octets[i] == '\n') {
            ++position.Ligne;
            position.Colonne = 1;
        } else if ((static_cast<unsigned char>(octets[i]) & 0xc0) != 0x80) {
            ++position.Colonne;
        }
    }
    return position;
}

// The line where each object of the top array starts, the JSON being valid.
std::vector<int> LignesDesObjets(const QByteArray &octets)
{
    std::vector<int> lignes;
    int ligne = 1;
    int profondeur = 0;
    bool texte = false;
    for (qsizetype i = 0; i < octets.size(); ++i) {
        const char c = octets[i];
        if (c == '\n')
            ++ligne;
        if (texte) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                texte = false;
            continue;
        }
        if (c == '"') {
            texte = true;
        } else if (c == '{' || c == '[') {
            if (c == '{' && profondeur <= 1)
                lignes.push_back(ligne);
            ++profondeur;
        } else if (c == '}' || c == ']') {
            --profondeur;
        }
    }
    return lignes;
}

}

TLecteurJson::TLecteurJson(QIODevice &source, const QString &nom)
{
    source.seek(0);
    QByteArray octets = source.readAll();
    if (octets.startsWith("\xef\xbb\xbf"))
        octets.remove(0, 3);
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(octets, &erreur);
    if (erreur.error != QJsonParseError::NoError) {
        const TPosition position = Position(octets, erreur.offset);
        throw ERefusCarnet(QStringLiteral("%1 n'est pas un JSON valide, ligne %2, colonne %3 (octet %4)\u00A0: %5\u00A0; "
                                          "corrigez le fichier ou exportez le carnet à nouveau")
                               .arg(nom, Nombre(position.Ligne), Nombre(position.Colonne),
                                    Nombre(erreur.offset + 1), Raison(erreur.error)));
    }
    Lignes_ = LignesDesObjets(octets);
    octets.clear();
    if (document.isObject())
        Fiches_.append(document.object());
    else
        Fiches_ = document.array();
    for (qsizetype i = 0; i < Fiches_.size(); ++i) {
        const int ligne = static_cast<std::size_t>(i) < Lignes_.size() ? Lignes_[static_cast<std::size_t>(i)] : 1;
        if (!Fiches_[i].isObject())
            throw ERefusCarnet(QStringLiteral("%1, ligne %2\u00A0: l'élément %3 du tableau n'est pas une fiche "
                                              "(un objet entre «\u00A0{\u00A0}\u00A0»)\u00A0; corrigez le fichier")
                                   .arg(nom, Nombre(ligne), Nombre(i + 1)));
        const QJsonObject fiche = Fiches_[i].toObject();
        for (auto champ = fiche.begin(); champ != fiche.end(); ++champ)
            if (!Cles_.contains(champ.key()))
                Cles_ << champ.key();
    }
    // The export of an empty logbook, « [] »: its columns go without saying.
    if (Fiches_.isEmpty())
        for (const TLibelleChamp &libelle : LibellesChamps)
            Cles_ << libelle.Nom.toString();
}

bool TLecteurJson::EstJson(QIODevice &source)
{
    const qint64 position = source.pos();
    QByteArray debut = source.seek(0) ? source.read(4096) : QByteArray();
    source.seek(position);
    if (debut.startsWith("\xef\xbb\xbf"))
        debut.remove(0, 3);
    const QByteArray utile = debut.trimmed();
    return utile.startsWith('[') || utile.startsWith('{');
}

bool TLecteurJson::Lire(TLigne &ligne)
{
    if (Suivante_ < 0) {
        ligne.Ligne = Lignes_.empty() ? 1 : Lignes_.front();
        ligne.Champs = Cles_;
        ligne.Nombre = Cles_.size();
        ligne.Blanche = false;
        Suivante_ = 0;
        return true;
    }
    if (Suivante_ >= Fiches_.size())
        return false;
    const QJsonObject fiche = Fiches_[Suivante_].toObject();
    ligne.Ligne = static_cast<std::size_t>(Suivante_) < Lignes_.size() ? Lignes_[static_cast<std::size_t>(Suivante_)] : 1;
    ligne.Blanche = false;
    ligne.Nombre = Cles_.size();
    if (ligne.Champs.size() < Cles_.size())
        ligne.Champs.resize(Cles_.size());
    for (qsizetype k = 0; k < Cles_.size(); ++k) {
        const QJsonValue valeur = fiche.value(Cles_[k]);
        if (!valeur.isString() && !valeur.isNull() && !valeur.isUndefined())
            throw ERefusCarnet(QStringLiteral("ligne %1, champ %2\u00A0: un texte entre guillemets est attendu, pas %3")
                                   .arg(Nombre(ligne.Ligne), Cite(Cles_[k]),
                                        valeur.isDouble() ? QStringLiteral("un nombre")
                                            : valeur.isBool() ? QStringLiteral("une valeur logique")
                                            : valeur.isArray() ? QStringLiteral("un tableau")
                                                               : QStringLiteral("un objet")));
        ligne.Champs[k] = valeur.toString();
    }
    ++Suivante_;
    return true;
}

qsizetype TLecteurJson::LignesAuPlus()
{
    return Fiches_.size() - std::max<qsizetype>(Suivante_, 0);
}
