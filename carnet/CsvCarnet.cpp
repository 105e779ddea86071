#include "CsvCarnet.h"

#include "TexteChamp.h"
#include "LibellesChamps.h"
#include "ERefusCarnet.h"

#include <QStringDecoder>

namespace CsvCarnet {

namespace {

const QChar Guillemet = u'"';

bool FinDeLigne(QChar c)
{
    return c == u'\r' || c == u'\n';
}

QString Proteger(const QString &champ, QChar separateur)
{
    const bool aProteger = champ.contains(separateur) || champ.contains(Guillemet) || champ.contains(u'\r')
        || champ.contains(u'\n');
    if (!aProteger)
        return champ;
    QString protege = champ;
    protege.replace(Guillemet, QStringLiteral("\"\""));
    return Guillemet + protege + Guillemet;
}

QString NomColonne(qsizetype indice)
{
    if (indice < static_cast<qsizetype>(LibellesChamps.size()))
        return LibellesChamps[static_cast<std::size_t>(indice)].Nom.toString();
    return QStringLiteral("colonne %1").arg(indice + 1);
}

// Reads the rows one field at a time; quoted fields may hold separators,
// doubled quotes and line breaks, which count in the line numbers.
class TLecteur {
public:
    TLecteur(QStringView texte, QChar separateur)
        : Texte_(texte), Separateur_(separateur)
    {
    }

    bool Fini() const { return Position_ >= Texte_.size(); }

    // The next row; a blank line gives a row with no field.
    TLigneCsv LireLigne()
    {
        TLigneCsv ligne{Ligne_, {}};
        const bool commenceParGuillemet = Courant() == Guillemet;
        for (;;) {
            ligne.Champs << (Courant() == Guillemet ? ChampEntreGuillemets(ligne) : ChampSimple());
            if (Courant() != Separateur_)
                break;
            ++Position_;
        }
        PasserFinDeLigne();
        if (ligne.Champs.size() == 1 && ligne.Champs[0].isEmpty() && !commenceParGuillemet)
            ligne.Champs.clear();
        return ligne;
    }

private:
    QChar Courant() const { return Fini() ? QChar() : Texte_[Position_]; }

    QString ChampSimple()
    {
        const qsizetype debut = Position_;
        while (!Fini() && Courant() != Separateur_ && !FinDeLigne(Courant()))
            ++Position_;
        return Texte_.mid(debut, Position_ - debut).toString();
    }

    QString ChampEntreGuillemets(const TLigneCsv &ligne)
    {
        ++Position_;
        QString champ;
        for (;;) {
            if (Fini())
                throw ERefusCarnet(QStringLiteral("ligne %1, champ « %2 » : guillemet jamais refermé")
                                       .arg(ligne.Ligne)
                                       .arg(NomColonne(ligne.Champs.size())));
            const QChar c = Courant();
            if (c == Guillemet) {
                ++Position_;
                if (Courant() != Guillemet)
                    break;
            } else if (FinDeLigne(c)) {
                champ += PasserFinDeLigne();
                continue;
            }
            champ += c;
            ++Position_;
        }
        if (!Fini() && Courant() != Separateur_ && !FinDeLigne(Courant()))
            throw ERefusCarnet(QStringLiteral("ligne %1, champ « %2 » : texte après le guillemet fermant")
                                   .arg(ligne.Ligne)
                                   .arg(NomColonne(ligne.Champs.size())));
        return champ;
    }

    // CR LF, LF or a lone CR: one line further. Returns the break passed.
    QStringView PasserFinDeLigne()
    {
        if (!FinDeLigne(Courant()))
            return {};
        const qsizetype debut = Position_;
        Position_ += Texte_.mid(Position_).startsWith(u"\r\n") ? 2 : 1;
        ++Ligne_;
        return Texte_.mid(debut, Position_ - debut);
    }

    QStringView Texte_;
    QChar Separateur_;
    qsizetype Position_ = 0;
    int Ligne_ = 1;
};

QString Decoder(const QByteArray &octets)
{
    // The decoder drops a leading byte-order mark.
    QStringDecoder decodeur(QStringDecoder::Utf8);
    QString texte = decodeur.decode(octets);
    if (decodeur.hasError())
        throw ERefusCarnet(QStringLiteral("le fichier n'est pas en UTF-8 : enregistrez-le en « CSV UTF-8 »"));
    return texte;
}

QString EnTete(QChar separateur)
{
    QStringList noms;
    for (const TLibelleChamp &colonne : LibellesChamps)
        noms << colonne.Nom.toString();
    return noms.join(separateur);
}

bool EstEnTete(const QStringList &champs)
{
    if (champs.size() != static_cast<qsizetype>(LibellesChamps.size()))
        return false;
    for (std::size_t i = 0; i < LibellesChamps.size(); ++i)
        if (champs[static_cast<qsizetype>(i)].trimmed().compare(LibellesChamps[i].Nom, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

}

QByteArray Ecrire(std::span<const TFiche> fiches, QChar separateur)
{
    QString texte = QChar(QChar::ByteOrderMark) + EnTete(separateur) + QStringLiteral("\r\n");
    for (const TFiche &fiche : fiches) {
        for (std::size_t i = 0; i < LibellesChamps.size(); ++i) {
            if (i > 0)
                texte += separateur;
            texte += Proteger(TexteChamp::Lire(fiche.*LibellesChamps[i].Champ), separateur);
        }
        texte += QStringLiteral("\r\n");
    }
    return texte.toUtf8();
}

std::vector<TLigneCsv> Lire(const QByteArray &octets)
{
    const QString texte = Decoder(octets);
    if (texte.isEmpty())
        throw ERefusCarnet(QStringLiteral("le fichier est vide : il lui faut au moins la ligne d'en-tête"));
    // The header names hold neither a comma nor a semicolon.
    const QStringView premiere = QStringView(texte).left(texte.indexOf(u'\n'));
    const QChar separateur = premiere.count(u';') > premiere.count(u',') ? u';' : u',';

    TLecteur lecteur(texte, separateur);
    if (!EstEnTete(lecteur.LireLigne().Champs))
        throw ERefusCarnet(QStringLiteral("ligne 1 : l'en-tête doit être « %1 »").arg(EnTete(u',')));
    std::vector<TLigneCsv> lignes;
    while (!lecteur.Fini()) {
        TLigneCsv ligne = lecteur.LireLigne();
        if (!ligne.Champs.isEmpty())
            lignes.push_back(std::move(ligne));
    }
    return lignes;
}

}
