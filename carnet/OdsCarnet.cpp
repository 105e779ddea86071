/*
 * Turns a logbook into the zip of an OpenDocument spreadsheet, in two passes over its entries. The
 * first pass measures the columns and gathers the warnings. The second streams content.xml
 * straight into its zip member, an entry at a time, while the small settings and manifest parts
 * are built in memory. The parts are tied by names that must agree: the sheet's name in the
 * content and the settings, the style names between EcrireStyles and EcrireContenu, and the member
 * paths between Ecrire and Manifeste.
 */
#include "OdsCarnet.h"

#include "BilanCarnet.h"
#include "CellulesTableur.h"
#include "LibellesChamps.h"
#include "ZipEcrit.h"

#include <QXmlStreamWriter>

#include <initializer_list>
#include <utility>

namespace OdsCarnet {

namespace {

// QXmlStreamWriter takes these URIs, not prefixes, with each element and attribute, and looks up
// the prefix that OuvrirPartie declared. A URI missing from that list would get a prefix the
// writer makes up.
const QString Office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString Style = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString Text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString Table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString Fo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString Number = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString Config = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
const QString Manifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
// Names the sheet in content.xml and again in settings.xml: the frozen header applies only to a
// sheet found under the same name.
const QString Feuille = QStringLiteral("Carnet");
const QString Version = QStringLiteral("1.3");

// In a paragraph, ODF collapses runs of white space: the second space of a
// run and those after it and a space that begins or ends the line are
// written as elements. A tab stays a character: Calc drops a <text:tab/>
// from a cell, and keeps the tab it reads.
void EcrireLigne(QXmlStreamWriter &xml, QStringView ligne)
{
    xml.writeStartElement(Text, QStringLiteral("p"));
    // debut is where the text not yet written starts; i runs ahead of it until a space has to
    // become an element.
    qsizetype debut = 0;
    for (qsizetype i = 0; i < ligne.size();) {
        // A single space between two words stays a character. In "a   b" the first of the three
        // spaces is written with the "a", and the two others become one element with a count of 2.
        // At the start of a line the whole run becomes the element.
        const bool espaceCollee =
            ligne[i] == u' ' && (i == 0 || ligne[i - 1] == u' ' || i + 1 == ligne.size());
        if (!espaceCollee) {
            ++i;
            continue;
        }
        xml.writeCharacters(ligne.sliced(debut, i - debut).toString());
        qsizetype fin = i;
        while (fin < ligne.size() && ligne[fin] == u' ')
            ++fin;
        xml.writeEmptyElement(Text, QStringLiteral("s"));
        // The count is 1 when the attribute is absent, so a single space goes without it.
        // writeEmptyElement leaves its tag open until the next write, which is why attributes can
        // still follow it.
        if (fin - i > 1)
            xml.writeAttribute(Text, QStringLiteral("c"), QString::number(fin - i));
        debut = i = fin;
    }
    xml.writeCharacters(ligne.sliced(debut).toString());
    xml.writeEndElement();
}

// Writes one paragraph per line of texte: "a\n\nb" gives three, the middle one empty, so blank
// lines survive. An empty text must skip the loop, since splitting it yields one empty line and
// the cell would hold a paragraph instead of nothing.
void EcrireCellule(QXmlStreamWriter &xml, const QString &texte)
{
    xml.writeStartElement(Table, QStringLiteral("table-cell"));
    xml.writeAttribute(Office, QStringLiteral("value-type"), QStringLiteral("string"));
    if (!texte.isEmpty())
        for (const QStringView ligne : QStringView(texte).split(u'\n'))
            EcrireLigne(xml, ligne);
    xml.writeEndElement();
}

// Defines every style that EcrireContenu names: co0, co1 and so on for the columns, ce and
// ceLignes for the cells. ODF wants them ahead of the body, which is why the widths must be known
// before the first row is written.
void EcrireStyles(QXmlStreamWriter &xml, const CellulesTableur::TApercu &apercu)
{
    xml.writeStartElement(Office, QStringLiteral("automatic-styles"));
    // The Text format itself: both cell styles below refer to it by the name « Texte ».
    xml.writeStartElement(Number, QStringLiteral("text-style"));
    xml.writeAttribute(Style, QStringLiteral("name"), QStringLiteral("Texte"));
    xml.writeEmptyElement(Number, QStringLiteral("text-content"));
    xml.writeEndElement();
    for (int colonne = 0; colonne < CellulesTableur::NombreColonnes; ++colonne) {
        xml.writeStartElement(Style, QStringLiteral("style"));
        xml.writeAttribute(Style, QStringLiteral("name"), QStringLiteral("co%1").arg(colonne));
        xml.writeAttribute(Style, QStringLiteral("family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(Style, QStringLiteral("table-column-properties"));
        // About 0.21 cm a character in the default 10-point font, and room
        // for the cell's margins.
        const double largeur = 0.21 * apercu.Largeurs[static_cast<std::size_t>(colonne)] + 0.4;
        // A width of 20 characters gives 0.21 * 20 + 0.4, written "4.60cm". With %1, arg() ignores
        // the user's locale, so the decimal mark is a point even on a French system, as ODF
        // requires.
        xml.writeAttribute(Style, QStringLiteral("column-width"), QStringLiteral("%1cm").arg(largeur, 0, 'f', 2));
        xml.writeEndElement();
    }
    // The two styles differ only by wrapping, kept for the fields that may hold several lines;
    // both align to the top, so that short cells stay level with the first line of a tall one.
    for (const bool plusieursLignes : {false, true}) {
        xml.writeStartElement(Style, QStringLiteral("style"));
        xml.writeAttribute(Style, QStringLiteral("name"), plusieursLignes ? QStringLiteral("ceLignes") : QStringLiteral("ce"));
        xml.writeAttribute(Style, QStringLiteral("family"), QStringLiteral("table-cell"));
        xml.writeAttribute(Style, QStringLiteral("data-style-name"), QStringLiteral("Texte"));
        xml.writeEmptyElement(Style, QStringLiteral("table-cell-properties"));
        xml.writeAttribute(Style, QStringLiteral("vertical-align"), QStringLiteral("top"));
        if (plusieursLignes)
            xml.writeAttribute(Fo, QStringLiteral("wrap-option"), QStringLiteral("wrap"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// The opening of an ODF part: the namespaces it uses, then its root element
// with the version of ODF it follows.
void OuvrirPartie(QXmlStreamWriter &xml, const QString &espace, const QString &racine,
                  std::initializer_list<std::pair<QString, QString>> prefixes)
{
    xml.writeStartDocument();
    // Declared before any element is open, the namespaces are written on the root that comes next
    // and hold for the whole part.
    for (const auto &[uri, prefixe] : prefixes)
        xml.writeNamespace(uri, prefixe);
    xml.writeStartElement(espace, racine);
    // The attribute takes the root's own namespace: office:version in the content and the
    // settings, manifest:version in the manifest.
    xml.writeAttribute(espace, QStringLiteral("version"), Version);
}

// Writes the parts of the sheet in the order ODF sets: styles, columns, header row, entries, then
// the empty rows that fill the sheet. Nothing is kept from one entry to the next but the counter.
void EcrireContenu(QIODevice &membre, const QString &carnet, const CellulesTableur::TApercu &apercu)
{
    QXmlStreamWriter xml(&membre);
    OuvrirPartie(xml, Office, QStringLiteral("document-content"),
                 {{Office, QStringLiteral("office")},
                  {Style, QStringLiteral("style")},
                  {Text, QStringLiteral("text")},
                  {Table, QStringLiteral("table")},
                  {Fo, QStringLiteral("fo")},
                  {Number, QStringLiteral("number")}});
    EcrireStyles(xml, apercu);
    xml.writeStartElement(Office, QStringLiteral("body"));
    xml.writeStartElement(Office, QStringLiteral("spreadsheet"));
    xml.writeStartElement(Table, QStringLiteral("table"));
    xml.writeAttribute(Table, QStringLiteral("name"), Feuille);
    // Each column's cells default to Text, those the angler fills later too.
    for (int colonne = 0; colonne < CellulesTableur::NombreColonnes; ++colonne) {
        xml.writeEmptyElement(Table, QStringLiteral("table-column"));
        xml.writeAttribute(Table, QStringLiteral("style-name"), QStringLiteral("co%1").arg(colonne));
        // Column 0 is the entry's number and has no field, so column n shows LibellesChamps[n -
        // 1]; the test on colonne keeps the index from going below 0.
        const bool plusieursLignes = colonne > 0 && LibellesChamps[static_cast<std::size_t>(colonne - 1)].PlusieursLignes;
        xml.writeAttribute(Table, QStringLiteral("default-cell-style-name"),
                           plusieursLignes ? QStringLiteral("ceLignes") : QStringLiteral("ce"));
    }
    xml.writeStartElement(Table, QStringLiteral("table-row"));
    for (int colonne = 0; colonne < CellulesTableur::NombreColonnes; ++colonne)
        EcrireCellule(xml, CellulesTableur::NomColonne(colonne));
    xml.writeEndElement();
    // Lives outside the callback because the entries come in slices: numbering goes on from one
    // slice to the next, and the total is needed after the last.
    qint64 numero = 0;
    BilanCarnet::ParcourirCarnet(carnet, [&](std::span<const TFiche> fiches) {
        for (const TFiche &fiche : fiches) {
            xml.writeStartElement(Table, QStringLiteral("table-row"));
            EcrireCellule(xml, QString::number(++numero));
            // The same order as the header and the column styles: a row that skipped a field would
            // shift all those after it.
            for (const TLibelleChamp &libelle : LibellesChamps)
                EcrireCellule(xml, CellulesTableur::Texte(fiche.*libelle.Champ));
            xml.writeEndElement();
        }
    });
    // Calc gives a column's default format only to the rows the file has:
    // the rest of the sheet is written as empty rows, for the angler's new
    // entries to be Text too.
    constexpr qint64 LignesFeuille = 1048576;
    // The header and the entries take numero + 1 rows. With 100 entries, 1048576 - 100 - 1 leaves
    // 1048475 empty rows; in a full sheet the element is left out, as a repeat count must be at
    // least 1.
    if (numero + 1 < LignesFeuille) {
        xml.writeStartElement(Table, QStringLiteral("table-row"));
        xml.writeAttribute(Table, QStringLiteral("number-rows-repeated"), QString::number(LignesFeuille - numero - 1));
        xml.writeEmptyElement(Table, QStringLiteral("table-cell"));
        xml.writeAttribute(Table, QStringLiteral("number-columns-repeated"), QString::number(CellulesTableur::NombreColonnes));
        xml.writeEndElement();
    }
    // Also closes what is still open: the table, the spreadsheet, the body and the root.
    xml.writeEndDocument();
}

// The view LibreOffice opens with: the header row frozen above the entries.
QByteArray Reglages()
{
    QByteArray octets;
    QXmlStreamWriter xml(&octets);
    OuvrirPartie(xml, Office, QStringLiteral("document-settings"),
                 {{Office, QStringLiteral("office")}, {Config, QStringLiteral("config")}});
    xml.writeStartElement(Office, QStringLiteral("settings"));
    xml.writeStartElement(Config, QStringLiteral("config-item-set"));
    xml.writeAttribute(Config, QStringLiteral("name"), QStringLiteral("ooo:view-settings"));
    xml.writeStartElement(Config, QStringLiteral("config-item-map-indexed"));
    xml.writeAttribute(Config, QStringLiteral("name"), QStringLiteral("Views"));
    xml.writeStartElement(Config, QStringLiteral("config-item-map-entry"));
    // Writes one typed setting into whichever map entry is open when it is called, so the place of
    // each call below matters.
    const auto element = [&xml](const QString &nom, const QString &type, const QString &valeur) {
        xml.writeStartElement(Config, QStringLiteral("config-item"));
        xml.writeAttribute(Config, QStringLiteral("name"), nom);
        xml.writeAttribute(Config, QStringLiteral("type"), type);
        xml.writeCharacters(valeur);
        xml.writeEndElement();
    };
    element(QStringLiteral("ViewId"), QStringLiteral("string"), QStringLiteral("view1"));
    xml.writeStartElement(Config, QStringLiteral("config-item-map-named"));
    xml.writeAttribute(Config, QStringLiteral("name"), QStringLiteral("Tables"));
    xml.writeStartElement(Config, QStringLiteral("config-item-map-entry"));
    xml.writeAttribute(Config, QStringLiteral("name"), Feuille);
    element(QStringLiteral("HorizontalSplitMode"), QStringLiteral("short"), QStringLiteral("0"));
    element(QStringLiteral("VerticalSplitMode"), QStringLiteral("short"), QStringLiteral("2"));
    // One row, the header, stays above the split; the part below starts at row index 1, the first
    // entry.
    element(QStringLiteral("VerticalSplitPosition"), QStringLiteral("int"), QStringLiteral("1"));
    element(QStringLiteral("ActiveSplitRange"), QStringLiteral("short"), QStringLiteral("2"));
    element(QStringLiteral("PositionTop"), QStringLiteral("int"), QStringLiteral("0"));
    element(QStringLiteral("PositionBottom"), QStringLiteral("int"), QStringLiteral("1"));
    // Leaves the sheet's entry, then the « Tables » map, so that ActiveTable lands in the view's
    // entry, beside ViewId.
    xml.writeEndElement();
    xml.writeEndElement();
    element(QStringLiteral("ActiveTable"), QStringLiteral("string"), Feuille);
    xml.writeEndDocument();
    return octets;
}

// Lists the package and its XML parts. A member added in Ecrire needs its entry here under the
// same path; mimetype and the manifest itself take none.
QByteArray Manifeste()
{
    QByteArray octets;
    QXmlStreamWriter xml(&octets);
    OuvrirPartie(xml, Manifest, QStringLiteral("manifest"), {{Manifest, QStringLiteral("manifest")}});
    const auto entree = [&xml](const QString &chemin, const QString &type) {
        xml.writeEmptyElement(Manifest, QStringLiteral("file-entry"));
        xml.writeAttribute(Manifest, QStringLiteral("full-path"), chemin);
        // "/" stands for the package as a whole, and it alone carries the version of ODF.
        if (chemin == u"/")
            xml.writeAttribute(Manifest, QStringLiteral("version"), Version);
        xml.writeAttribute(Manifest, QStringLiteral("media-type"), type);
    };
    entree(QStringLiteral("/"), QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
    entree(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    entree(QStringLiteral("settings.xml"), QStringLiteral("text/xml"));
    xml.writeEndDocument();
    return octets;
}

}

QStringList Ecrire(const QString &carnet, TFlux &flux)
{
    // Comes before the zip is begun: content.xml opens with the column widths, which depend on all
    // the entries. If this pass throws, no member has been written yet.
    const CellulesTableur::TApercu apercu = CellulesTableur::Apercevoir(carnet);
    TZipEcrit zip(flux);
    // First and uncompressed: how a reader knows the file's type.
    zip.Ecrire(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", true);
    EcrireContenu(zip.Membre(QStringLiteral("content.xml")), carnet, apercu);
    zip.Ecrire(QStringLiteral("settings.xml"), Reglages());
    zip.Ecrire(QStringLiteral("META-INF/manifest.xml"), Manifeste());
    // A zip's directory comes after its members, so this must follow the last of them.
    zip.Terminer();
    return apercu.Avertissements;
}

}
