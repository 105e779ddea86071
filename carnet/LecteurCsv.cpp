#include "LecteurCsv.h"

#include "ERefusCarnet.h"
#include "ExamenUtf8.h"
#include "MessagesSysteme.h"
#include "TexteAnsi.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 TailleBloc = qint64(64) << 10;
// No row of a logbook comes near this: past it, a quote was never closed.
constexpr qsizetype PlusLongueLigne = qsizetype(4) << 20;

const QChar Guillemet = u'"';

bool FinDeLigne(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The ends of rows (CR LF, LF or a lone CR, outside quotes) of a text read
// a block at a time.
class TFinsDeLignes {
public:
    qsizetype Nombre() const { return Nombre_; }

    // Decoded text (UTF-16), a character at a time: rare enough.
    void Compter(const QString &texte)
    {
        for (const QChar c : texte) {
            if (c == Guillemet)
                EntreGuillemets_ = !EntreGuillemets_;
            else if (!EntreGuillemets_ && (c == u'\r' || (c == u'\n' && !ApresCR_)))
                ++Nombre_;
            ApresCR_ = c == u'\r';
        }
    }

    // Bytes (UTF-8 or Windows-1252, where quotes and line ends are the same
    // bytes), from one quote to the next with memchr and std::count: a
    // first reading of a large file then costs little more than reading it.
    void Compter(const char *debut, const char *fin)
    {
        while (debut != fin) {
            const auto *guillemet = static_cast<const char *>(std::memchr(debut, '"', std::size_t(fin - debut)));
            const char *arret = guillemet ? guillemet : fin;
            if (!EntreGuillemets_)
                CompterHorsGuillemets(debut, arret);
            else if (arret != debut)
                ApresCR_ = arret[-1] == '\r';
            if (!guillemet)
                return;
            EntreGuillemets_ = !EntreGuillemets_;
            ApresCR_ = false;
            debut = guillemet + 1;
        }
    }

private:
    void CompterHorsGuillemets(const char *debut, const char *fin)
    {
        if (debut == fin)
            return;
        Nombre_ += std::count(debut, fin, '\r') + std::count(debut, fin, '\n');
        // A LF right after a CR ends the same row.
        if (ApresCR_ && *debut == '\n')
            --Nombre_;
        for (const char *cr = debut; (cr = static_cast<const char *>(std::memchr(cr, '\r', std::size_t(fin - cr))));) {
            if (++cr == fin)
                break;
            if (*cr == '\n')
                --Nombre_;
        }
        ApresCR_ = fin[-1] == '\r';
    }

    bool EntreGuillemets_ = false;
    bool ApresCR_ = false;
    qsizetype Nombre_ = 0;
};

}

TLecteurCsv::TLecteurCsv(QIODevice &source)
    : Source_(source)
{
    Analyser();
    Remplir();
    ChoisirSeparateur();
}

// A first reading, without keeping anything: the encoding.
void TLecteurCsv::Analyser()
{
    std::vector<char> bloc(static_cast<std::size_t>(TailleBloc));
    // A read may stop short of what it asked (a pipe, some network file
    // systems): the mark would go unseen in its first byte alone.
    qint64 debutLu = 0;
    qint64 lu = 0;
    while (debutLu < 4 && (lu = Source_.read(bloc.data() + debutLu, 4 - debutLu)) > 0)
        debutLu += lu;
    if (lu < 0)
        throw ERefusCarnet(QStringLiteral("lecture impossible\u00A0: %1").arg(Source_.errorString()));
    const QByteArrayView debut(bloc.data(), debutLu);
    if (debut.startsWith("\xff\xfe"))
        Codage_ = Utf16LE;
    else if (debut.startsWith("\xfe\xff"))
        Codage_ = Utf16BE;
    else
        Codage_ = Utf8;
    const bool marque = Codage_ != Utf8 || debut.startsWith("\xef\xbb\xbf");
    if (!Source_.seek(0))
        throw ERefusCarnet(QStringLiteral("le fichier ne peut pas être relu depuis son début"));

    TExamenUtf8 examen;
    qint64 taille = 0;
    QString texte;
    while ((lu = Source_.read(bloc.data(), TailleBloc)) > 0) {
        taille += lu;
        if (Codage_ == Utf8) {
            examen.Lire(QByteArrayView(bloc.data(), lu));
            continue;
        }
        texte.resize(0);
        Decoder(bloc.data(), lu, texte);
        if (Decodeur_->hasError())
            throw ERefusCarnet(QStringLiteral("le fichier UTF-16 est abîmé"));
    }
    if (lu < 0)
        throw ERefusCarnet(QStringLiteral("lecture impossible\u00A0: %1").arg(Source_.errorString()));
    if (Codage_ != Utf8) {
        // An odd byte, or half of a pair, waits in the decoder for the rest.
        if (taille % 2 != 0 || !QString(Decodeur_->decode(QByteArrayView())).isEmpty() || Decodeur_->hasError()
            || !Decodeur_->isValid() || (!texte.isEmpty() && texte.back().isHighSurrogate()))
            throw ERefusCarnet(QStringLiteral("le fichier UTF-16 est coupé au milieu d'un caractère\u00A0: sa fin "
                                              "manque sans doute"));
    } else {
        examen.Finir();
        if (!examen.Valide()) {
            if (marque || examen.Multioctets() || !examen.Windows1252())
                RefuserCodage(examen, marque);
            Codage_ = Windows1252;
        }
    }
    if (!Source_.seek(0))
        throw ERefusCarnet(QStringLiteral("le fichier ne peut pas être relu depuis son début"));
    Decodeur_.reset();
}

// Where the first byte that is not UTF-8 lies, and what it says of the file.
void TLecteurCsv::RefuserCodage(const TExamenUtf8 &examen, bool marque)
{
    TPositionTexte position = PositionDans(Source_, examen.PremierInvalide(), true);
    if (marque && position.Ligne == 1)
        --position.Colonne; // the byte-order mark is no character of the line
    const QString ou =
        QStringLiteral("ligne %1, colonne %2").arg(MessagesSysteme::Nombre(position.Ligne), MessagesSysteme::Nombre(position.Colonne));
    if (examen.Coupe())
        throw ERefusCarnet(QStringLiteral("le fichier est coupé au milieu d'un caractère UTF-8 (%1)\u00A0: sa fin "
                                          "manque sans doute")
                               .arg(ou));
    const QString octet =
        QStringLiteral("l'octet 0x%1").arg(QString::number(examen.OctetInvalide(), 16).toUpper().rightJustified(2, u'0'));
    if (marque || examen.Multioctets())
        throw ERefusCarnet(QStringLiteral("%1\u00A0: %2 n'est pas de l'UTF-8, le codage du reste du fichier\u00A0; "
                                          "abîmé ou mélangé, il serait lu de travers. Enregistrez-le en «\u00A0CSV "
                                          "UTF-8\u00A0»")
                               .arg(ou, octet));
    throw ERefusCarnet(QStringLiteral("%1\u00A0: %2 n'est ni de l'UTF-8 ni du Windows-1252. Enregistrez le fichier "
                                      "en «\u00A0CSV UTF-8\u00A0»")
                           .arg(ou, octet));
}

// Quotes and line ends are the same bytes in UTF-8 and Windows-1252, and
// never occur inside a UTF-8 sequence: they are counted on the bytes.
qsizetype TLecteurCsv::LignesAuPlus()
{
    const qint64 ici = Source_.pos();
    if (!Source_.seek(0))
        throw ERefusCarnet(QStringLiteral("le fichier ne peut pas être relu depuis son début"));
    std::optional<QStringDecoder> utf16;
    if (Codage_ == Utf16LE || Codage_ == Utf16BE)
        utf16.emplace(Codage_ == Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    TFinsDeLignes finsDeLignes;
    std::vector<char> bloc(static_cast<std::size_t>(TailleBloc));
    qint64 lu = 0;
    while ((lu = Source_.read(bloc.data(), TailleBloc)) > 0) {
        if (utf16)
            finsDeLignes.Compter(QString(utf16->decode(QByteArrayView(bloc.data(), lu))));
        else
            finsDeLignes.Compter(bloc.data(), bloc.data() + lu);
    }
    if (lu < 0)
        throw ERefusCarnet(QStringLiteral("lecture impossible\u00A0: %1").arg(Source_.errorString()));
    if (!Source_.seek(ici))
        throw ERefusCarnet(QStringLiteral("le fichier ne peut pas être relu"));
    return finsDeLignes.Nombre() + 1;
}

// Appends the decoded bytes to texte, in the room it already has: a large
// file in UTF-8 or UTF-16 makes no new text, nor new memory, per block.
void TLecteurCsv::Decoder(const char *octets, qsizetype taille, QString &texte)
{
    if (Codage_ == Windows1252) {
        texte += TexteAnsi::VersTexte(QByteArrayView(octets, taille));
        return;
    }
    if (!Decodeur_) {
        // The byte-order mark is dropped by the decoder.
        Decodeur_.emplace(Codage_ == Utf8 ? QStringDecoder::Utf8
                                          : Codage_ == Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    }
    const qsizetype avant = texte.size();
    texte.resize(avant + Decodeur_->requiredSpace(taille));
    const QChar *fin = Decodeur_->appendToBuffer(texte.data() + avant, QByteArrayView(octets, taille));
    texte.resize(fin - texte.constData());
}

bool TLecteurCsv::Remplir()
{
    if (Fini_)
        return false;
    Tampon_.remove(0, Position_);
    Position_ = 0;
    Bloc_.resize(TailleBloc);
    const qint64 lu = Source_.read(Bloc_.data(), TailleBloc);
    if (lu < 0)
        throw ERefusCarnet(QStringLiteral("lecture impossible\u00A0: %1").arg(Source_.errorString()));
    if (lu == 0) {
        Fini_ = true;
        return false;
    }
    Decoder(Bloc_.constData(), lu, Tampon_);
    if (Decodeur_ && Decodeur_->hasError())
        throw ERefusCarnet(QStringLiteral("le fichier a changé pendant sa lecture"));
    return true;
}

void TLecteurCsv::ChoisirSeparateur()
{
    // The first line, whole, in the buffer.
    auto finPremiere = [this] {
        for (qsizetype i = 0; i < Tampon_.size(); ++i)
            if (FinDeLigne(Tampon_[i]))
                return i;
        return qsizetype(-1);
    };
    // A CR last in the buffer may be the first half of a CR LF.
    auto entiere = [&] {
        const qsizetype fin = finPremiere();
        return fin >= 0 && (Tampon_[fin] != u'\r' || fin + 1 < Tampon_.size());
    };
    while (!entiere() && Remplir()) {
        if (Tampon_.size() > PlusLongueLigne)
            break;
    }
    qsizetype fin = finPremiere();
    if (fin < 0)
        fin = Tampon_.size();
    const QStringView premiere = QStringView(Tampon_).left(fin);
    if (premiere.size() == 5 && premiere.startsWith(u"sep=", Qt::CaseInsensitive)) {
        Separateur_ = premiere[4];
        Position_ = fin;
        if (Position_ < Tampon_.size() && Tampon_[Position_] == u'\r')
            ++Position_;
        if (Position_ < Tampon_.size() && Tampon_[Position_] == u'\n')
            ++Position_;
        ++Ligne_;
        return;
    }
    const qsizetype pointsVirgules = premiere.count(u';');
    const qsizetype virgules = premiere.count(u',');
    const qsizetype tabulations = premiere.count(u'\t');
    if (tabulations > pointsVirgules && tabulations > virgules)
        Separateur_ = u'\t';
    else if (virgules > pointsVirgules)
        Separateur_ = u',';
    else
        Separateur_ = u';';
}

void TLecteurCsv::Refuser(int ligne, qsizetype champ, const QString &raison) const
{
    const QString nom = champ < EnTete_.size() ? EnTete_[champ].trimmed() : QString();
    if (nom.isEmpty())
        throw ERefusCarnet(QStringLiteral("ligne %1, colonne %2\u00A0: %3")
                               .arg(MessagesSysteme::Nombre(ligne), MessagesSysteme::Nombre(champ + 1), raison));
    throw ERefusCarnet(QStringLiteral("ligne %1, champ %2\u00A0: %3")
                           .arg(MessagesSysteme::Nombre(ligne), MessagesSysteme::Cite(nom), raison));
}

bool TLecteurCsv::Lire(TLigne &ligne)
{
    for (;;) {
        const std::optional<bool> lue = EssayerLigne(ligne);
        if (!lue) {
            if (Tampon_.size() - Position_ > PlusLongueLigne)
                Refuser(Ligne_, ligne.Nombre, QStringLiteral("ligne de plus de quatre millions de caractères\u00A0: "
                                                             "un guillemet n'est sans doute jamais refermé"));
            Remplir();
            continue;
        }
        if (!*lue)
            return false;
        if (ligne.Blanche)
            continue;
        if (EnTete_.isEmpty())
            EnTete_ = ligne.Champs.mid(0, ligne.Nombre);
        return true;
    }
}

std::optional<bool> TLecteurCsv::EssayerLigne(TLigne &ligne)
{
    const QStringView texte(Tampon_);
    const qsizetype taille = texte.size();
    qsizetype i = Position_;
    int lignePhysique = Ligne_;
    if (i >= taille && Fini_)
        return false;
    ligne.Ligne = Ligne_;
    ligne.Nombre = 0;
    bool premierCite = false;
    for (;;) {
        if (ligne.Champs.size() <= ligne.Nombre)
            ligne.Champs.append(QString());
        QString &champ = ligne.Champs[ligne.Nombre];
        champ.resize(0);
        if (i < taille && texte[i] == Guillemet) {
            premierCite = premierCite || ligne.Nombre == 0;
            ++i;
            for (;;) {
                if (i >= taille) {
                    if (!Fini_)
                        return std::nullopt;
                    Refuser(ligne.Ligne, ligne.Nombre, QStringLiteral("guillemet jamais refermé"));
                }
                const qsizetype debut = i;
                while (i < taille && texte[i] != Guillemet) {
                    if (texte[i] == u'\n' || (texte[i] == u'\r' && (i + 1 >= taille || texte[i + 1] != u'\n')))
                        ++lignePhysique;
                    ++i;
                }
                champ.append(texte.mid(debut, i - debut));
                if (i >= taille)
                    continue;
                // A quote: the end of the field, or the first of a doubled one.
                if (i + 1 >= taille && !Fini_)
                    return std::nullopt;
                if (i + 1 < taille && texte[i + 1] == Guillemet) {
                    champ.append(Guillemet);
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            if (i < taille && texte[i] != Separateur_ && !FinDeLigne(texte[i]))
                Refuser(ligne.Ligne, ligne.Nombre, QStringLiteral("texte après le guillemet fermant"));
        } else {
            const qsizetype debut = i;
            while (i < taille && texte[i] != Separateur_ && !FinDeLigne(texte[i]))
                ++i;
            if (i >= taille && !Fini_)
                return std::nullopt;
            champ.append(texte.mid(debut, i - debut));
        }
        ++ligne.Nombre;
        if (i < taille && texte[i] == Separateur_) {
            ++i;
            continue;
        }
        break;
    }
    if (i < taille && texte[i] == u'\r') {
        if (i + 1 >= taille && !Fini_)
            return std::nullopt;
        ++i;
    }
    if (i < taille && texte[i] == u'\n')
        ++i;
    ligne.Blanche = !premierCite && ligne.Nombre == 1 && ligne.Champs[0].isEmpty();
    Position_ = i;
    Ligne_ = lignePhysique + 1;
    return true;
}
