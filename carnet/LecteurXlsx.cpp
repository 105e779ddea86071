/*
 * Gives the rows of the one sheet of an Office Open XML workbook. The constructor prepares in a
 * fixed order: the workbook names the sheet by a relation id, the relations turn that id into a
 * path, the date formats and shared strings are loaded, and last the sheet itself is opened. Lire
 * then pulls rows from it, LireCellule gathers what a cell holds, and Valeur turns that into text
 * with the tables loaded earlier. One reader and one open part serve in turn, so Ouvrir ends the
 * reading of the previous part.
 */
#include "LecteurXlsx.h"

#include "ERefusCarnet.h"
#include "MessagesSysteme.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString Relations = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Excel's built-in number formats that show a date or a time.
bool FormatDateIntegre(int numero)
{
    return (numero >= 14 && numero <= 22) || (numero >= 45 && numero <= 47);
}

// A format of the workbook's own shows a date when it has a day, month or
// year code outside its quoted texts and [colour] brackets.
bool FormatDatePropre(QString code)
{
    // Without this, the d of [Red]0.00 or the m of 0 "m" would pass for a date code. Hour and
    // second codes count as well, so hh:mm is a date format here.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    return code.contains(QRegularExpression(QStringLiteral("[dDmMyYhHsS]")));
}

// OOXML writes a character XML cannot carry as _xHHHH_ (and a real
// "_x" as _x005F_x).
QString Decoder(const QString &texte)
{
    if (!texte.contains(QStringLiteral("_x")))
        return texte;
    static const QRegularExpression Echappe(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString resultat;
    qsizetype debut = 0;
    // Matches do not overlap: _x005F_x000D_ gives an underscore, then x000D_ is copied as it is,
    // which restores the literal _x000D_.
    for (auto it = Echappe.globalMatch(texte); it.hasNext();) {
        const QRegularExpressionMatch trouve = it.next();
        resultat += QStringView(texte).sliced(debut, trouve.capturedStart() - debut);
        resultat += QChar(static_cast<char16_t>(trouve.capturedView(1).toUInt(nullptr, 16)));
        debut = trouve.capturedEnd();
    }
    return resultat.append(QStringView(texte).sliced(debut));
}

// Letters are digits in base 26 from A = 1, and the result counts from 0: AB12 gives 1 * 26 + 2 -
// 1 = 27. The row digits end the loop.
qint64 ColonneDe(QStringView reference)
{
    qint64 colonne = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        colonne = colonne * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    return colonne - 1;
}

// A part's path from the target of a relation of xl/workbook.xml.
QString Chemin(const QString &cible)
{
    // worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml; an absolute target only loses its
    // slash, as names in the zip have none.
    return cible.startsWith(u'/') ? cible.mid(1) : QStringLiteral("xl/") + cible;
}

}

TLecteurXlsx::TLecteurXlsx(QuaZip &zip)
    : Zip_(zip)
{
    const QString feuille = LireClasseur();
    // Usual paths, kept when no relation names these parts.
    QString chaines = QStringLiteral("xl/sharedStrings.xml");
    QString styles = QStringLiteral("xl/styles.xml");
    const QHash<QString, QString> relations = LireRelations(QStringLiteral("xl/_rels/workbook.xml.rels"), chaines, styles);
    if (!relations.contains(feuille))
        Refuser(QStringLiteral("la feuille %1 n'est pas dans le classeur").arg(MessagesSysteme::Cite(feuille)));
    // Both parts are optional: without styles no number is read as a date, and without strings a
    // cell that refers to one is refused.
    if (Zip_.setCurrentFile(styles))
        LireStyles(styles);
    if (Zip_.setCurrentFile(chaines))
        LireChaines(chaines);
    Ouvrir(relations.value(feuille));
}

TLecteurXlsx::~TLecteurXlsx() = default;

void TLecteurXlsx::Refuser(const QString &raison) const
{
    throw ERefusCarnet(QStringLiteral("classeur Excel illisible\u00A0: %1").arg(raison));
}

void TLecteurXlsx::Ouvrir(const QString &partie)
{
    // The reader is cleared first because it points to the part that reset() destroys.
    Xml_.clear();
    Partie_.reset();
    NomPartie_ = partie;
    if (!Zip_.setCurrentFile(partie))
        Refuser(QStringLiteral("il n'a pas de %1").arg(partie));
    Partie_ = std::make_unique<QuaZipFile>(&Zip_);
    if (!Partie_->open(QIODevice::ReadOnly))
        Refuser(QStringLiteral("%1 ne se décompresse pas (erreur %2 de QuaZip)").arg(partie).arg(Partie_->getZipError()));
    Xml_.setDevice(Partie_.get());
}

// The relation of the first sheet; a second sheet is refused, rather than
// left out.
QString TLecteurXlsx::LireClasseur()
{
    Ouvrir(QStringLiteral("xl/workbook.xml"));
    QString premiere;
    QString nomPremiere;
    while (!Xml_.atEnd()) {
        if (Xml_.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (Xml_.name() == u"workbookPr") {
            const QStringView valeur = Xml_.attributes().value(QLatin1StringView("date1904"));
            Depuis1904_ = valeur == u"1" || valeur == u"true";
        } else if (Xml_.name() == u"sheet") {
            const QString nom = Xml_.attributes().value(QLatin1StringView("name")).toString();
            if (!premiere.isEmpty())
                throw ERefusCarnet(QStringLiteral("le classeur a une deuxième feuille, %1\u00A0: le carnet ne lit que la "
                                                  "première, %2. Supprimez l'autre, ou copiez-la ailleurs")
                                       .arg(MessagesSysteme::Cite(nom), MessagesSysteme::Cite(nomPremiere)));
            // This is the relation id, not a path; a non-empty value also marks that a sheet has
            // been seen.
            premiere = Xml_.attributes().value(Relations, QStringLiteral("id")).toString();
            nomPremiere = nom;
        }
    }
    if (Xml_.hasError())
        Refuser(QStringLiteral("%1 (%2)").arg(Xml_.errorString(), NomPartie_));
    if (premiere.isEmpty())
        Refuser(QStringLiteral("il n'a aucune feuille"));
    return premiere;
}

QHash<QString, QString> TLecteurXlsx::LireRelations(const QString &partie, QString &chaines, QString &styles)
{
    Ouvrir(partie);
    QHash<QString, QString> relations;
    while (!Xml_.atEnd()) {
        if (Xml_.readNext() != QXmlStreamReader::StartElement || Xml_.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributs = Xml_.attributes();
        const QString chemin = Chemin(attributs.value(QLatin1StringView("Target")).toString());
        relations.insert(attributs.value(QLatin1StringView("Id")).toString(), chemin);
        // Only the end of the type is compared, so the URI before it does not matter.
        if (attributs.value(QLatin1StringView("Type")).endsWith(u"/sharedStrings"))
            chaines = chemin;
        else if (attributs.value(QLatin1StringView("Type")).endsWith(u"/styles"))
            styles = chemin;
    }
    return relations;
}

void TLecteurXlsx::LireStyles(const QString &partie)
{
    Ouvrir(partie);
    QHash<int, bool> propres;
    // xf elements also occur in cellStyleXfs; those in cellXfs are what a cell's s attribute
    // indexes, so they alone are kept.
    bool dansCellules = false;
    while (!Xml_.atEnd()) {
        const QXmlStreamReader::TokenType jeton = Xml_.readNext();
        if (jeton == QXmlStreamReader::EndElement && Xml_.name() == u"cellXfs")
            dansCellules = false;
        if (jeton != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributs = Xml_.attributes();
        if (Xml_.name() == u"numFmt")
            propres.insert(attributs.value(QLatin1StringView("numFmtId")).toInt(), FormatDatePropre(attributs.value(QLatin1StringView("formatCode")).toString()));
        else if (Xml_.name() == u"cellXfs")
            dansCellules = true;
        else if (dansCellules && Xml_.name() == u"xf") {
            const int numero = attributs.value(QLatin1StringView("numFmtId")).toInt();
            // One entry per xf, in file order, so that s="2" finds the third. The workbook's own
            // definition wins over the built-in meaning of a number.
            FormatsDate_.push_back(propres.contains(numero) ? propres.value(numero) : FormatDateIntegre(numero));
        }
    }
}

void TLecteurXlsx::LireChaines(const QString &partie)
{
    Ouvrir(partie);
    // Each si adds an entry, even an empty one, as cells refer to strings by position.
    while (!Xml_.atEnd())
        if (Xml_.readNext() == QXmlStreamReader::StartElement && Xml_.name() == u"si")
            Chaines_.push_back(LireTexteRiche());
    if (Xml_.hasError())
        Refuser(QStringLiteral("%1 (%2)").arg(Xml_.errorString(), NomPartie_));
}

// The text of an <si> or <is>: its <t>, or the <t> of each of its runs; the
// phonetic guides of East Asian text are not part of it.
QString TLecteurXlsx::LireTexteRiche()
{
    QString texte;
    // The si or is start tag is already read. readElementText and skipCurrentElement consume the
    // end tag themselves, so only the other elements change the depth.
    int profondeur = 1;
    while (profondeur > 0 && !Xml_.atEnd()) {
        const QXmlStreamReader::TokenType jeton = Xml_.readNext();
        if (jeton == QXmlStreamReader::EndElement)
            --profondeur;
        else if (jeton != QXmlStreamReader::StartElement)
            continue;
        else if (Xml_.name() == u"t")
            texte += Decoder(Xml_.readElementText());
        else if (Xml_.name() == u"rPh")
            Xml_.skipCurrentElement();
        else
            ++profondeur;
    }
    return texte;
}

bool TLecteurXlsx::Lire(TLigne &ligne)
{
    while (!Xml_.atEnd()) {
        if (Xml_.readNext() != QXmlStreamReader::StartElement || Xml_.name() != u"row")
            continue;
        bool nombre = false;
        const qint64 numero = Xml_.attributes().value(QLatin1StringView("r")).toLongLong(&nombre);
        // Row numbers only go up: after row 3, r="7" gives 7, while a missing r or r="2" gives 4.
        Ligne_ = nombre && numero > Ligne_ ? numero : Ligne_ + 1;
        Cellules_.Commencer(Ligne_);
        while (Xml_.readNextStartElement())
            if (Xml_.name() == u"c")
                LireCellule();
            else
                Xml_.skipCurrentElement();
        // After an XML error atEnd() is true, so continue leaves the loop and the error is refused
        // below.
        if (Xml_.hasError() || Cellules_.Vide())
            continue;
        Cellules_.Donner(ligne, Largeur_);
        if (Largeur_ == 0)
            Largeur_ = ligne.Nombre;
        return true;
    }
    if (Xml_.hasError())
        Refuser(QStringLiteral("%1 (%2, ligne %3)")
                    .arg(Xml_.errorString(), NomPartie_, MessagesSysteme::Nombre(Xml_.lineNumber())));
    return false;
}

void TLecteurXlsx::LireCellule()
{
    const QXmlStreamAttributes attributs = Xml_.attributes();
    // Empty cells may be left out of the file, so the reference, when there is one, sets the
    // column; otherwise the current column of Cellules_ stands.
    if (attributs.hasAttribute(QStringLiteral("r")))
        Cellules_.Aller(ColonneDe(attributs.value(QLatin1StringView("r"))));
    const qint64 colonne = Cellules_.Colonne();
    const QString type = attributs.value(QLatin1StringView("t")).toString();
    // A cell without s uses format 0, which is what toUInt gives for an empty text.
    const auto format = static_cast<std::size_t>(attributs.value(QLatin1StringView("s")).toUInt());
    QString v;
    QString texte;
    while (Xml_.readNextStartElement()) {
        if (Xml_.name() == u"f") {
            // The element holds no equals sign, so one is added for the message. It is empty in
            // cells that share a formula written out in another cell.
            const QString formule = Xml_.readElementText();
            Cellules_.Refuser(colonne, QStringLiteral("la formule %1")
                                           .arg(MessagesSysteme::Cite(formule.isEmpty() ? QStringLiteral("partagée")
                                                                                        : u'=' + formule)));
        } else if (Xml_.name() == u"v") {
            v = Xml_.readElementText();
        } else if (Xml_.name() == u"is") {
            texte = LireTexteRiche();
        } else {
            Xml_.skipCurrentElement();
        }
    }
    // Done after the loop, once v is known; an inlineStr cell has its text already, from is.
    if (type != u"inlineStr")
        texte = Valeur(colonne, type, format, v);
    Cellules_.Ajouter(texte);
}

QString TLecteurXlsx::Valeur(qint64 colonne, QStringView type, std::size_t format, const QString &v)
{
    if (type == u"s") {
        bool nombre = false;
        const qulonglong index = v.toULongLong(&nombre);
        if (!nombre || index >= Chaines_.size())
            Refuser(QStringLiteral("la cellule %1 renvoie à un texte partagé qui n'existe pas").arg(Cellules_.Reference(colonne)));
        return Chaines_[index];
    }
    if (type == u"str")
        return Decoder(v);
    // A cell with formatting but no value gives an empty text and is not noted as converted.
    if (v.isEmpty())
        return {};
    if (type == u"e") {
        Cellules_.Refuser(colonne, QStringLiteral("la valeur d'erreur %1").arg(MessagesSysteme::Cite(v)));
        return {};
    }
    QString texte;
    if (type == u"b") {
        texte = v == u"1" ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
        Cellules_.Noter(colonne, QStringLiteral("valeur logique"), texte);
        return texte;
    }
    if (type == u"d") {
        const QDateTime quand = QDateTime::fromString(v.left(19), Qt::ISODate);
        texte = ValeursLues::Date(quand.date(), quand.time().msecsSinceStartOfDay() / 1000);
        Cellules_.Noter(colonne, QStringLiteral("date"), texte);
        return texte;
    }
    const double valeur = v.toDouble();
    // The bounds keep the casts and the date arithmetic in range; a value outside them is given as
    // a plain number.
    if (format < FormatsDate_.size() && FormatsDate_[format] && std::isfinite(valeur) && valeur >= 0 && valeur < 3e6) {
        const double jours = std::floor(valeur);
        // The fraction of a day becomes whole seconds: 45429.354166667 leaves 0.354166667 * 86400,
        // rounded to 30600, or 08:30:00.
        const int secondes = static_cast<int>(std::lround((valeur - jours) * 86400)) % 86400;
        // No whole day means a time alone: 0.5 is 12:00:00.
        if (jours == 0 && secondes > 0) {
            texte = ValeursLues::Heure(secondes);
            Cellules_.Noter(colonne, QStringLiteral("heure"), texte);
            return texte;
        }
        // Excel counts a 29 February 1900 that never was; starting at 30 December 1899 makes up
        // for it, so 61 is 1 March 1900 and 45429 is 17 May 2024.
        const QDate origine = Depuis1904_ ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        texte = ValeursLues::Date(origine.addDays(static_cast<qint64>(jours)), secondes);
        Cellules_.Noter(colonne, QStringLiteral("date"), texte);
        return texte;
    }
    texte = ValeursLues::Nombre(valeur);
    Cellules_.Noter(colonne, QStringLiteral("nombre"), texte);
    return texte;
}
