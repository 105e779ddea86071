/*
 * Writes the logbook as a ZIP package of XML parts, most of them constant, the sheet alone being
 * generated. A first reading of the logbook gives the column widths and the warnings, because
 * widths stand before the rows in the sheet. A second reading then streams the entries, slice by
 * slice, straight into the last ZIP member. The constant parts refer to each other by path,
 * identifier and style index, so a change in one has to be carried into the others and into the
 * sheet code.
 */
#include "XlsxCarnet.h"

#include "BilanCarnet.h"
#include "CellulesTableur.h"
#include "LibellesChamps.h"
#include "ZipEcrit.h"

#include <QXmlStreamWriter>

namespace XlsxCarnet {

namespace {

// Namespace of the worksheet element, the same one that Classeur and Styles declare in their own
// text.
const QString Principal = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");

// The package's small parts: what each is and how they hold together.
const QByteArray Types = QByteArrayLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)");
// Entry point of the package: a reader follows this relationship to find the workbook.
const QByteArray RelationsPaquet = QByteArrayLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)");
// r:id="rId1" is resolved through RelationsClasseur, so the two identifiers must stay equal.
const QByteArray Classeur = QByteArrayLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Carnet" sheetId="1" r:id="rId1"/></sheets>)"
    R"(</workbook>)");
// Targets are relative to xl/, the folder of the workbook: worksheets/sheet1.xml is the member
// xl/worksheets/sheet1.xml.
const QByteArray RelationsClasseur = QByteArrayLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)");
// Cell formats: 1 is Text (number format 49), 2 the same wrapped for the
// results' lines.
const QByteArray Styles = QByteArrayLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" applyAlignment="1"><alignment vertical="top"/></xf>)"
    R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" applyAlignment="1"><alignment vertical="top" wrapText="1"/></xf>)"
    R"(</cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)");

// Index into cellXfs of Styles, used for both columns and cells so that a filled cell and an empty
// one below it have the same format.
int FormatColonne(int colonne)
{
    // Column 0 is « Fiche », which has no label in LibellesChamps; column 1 is label 0, hence the
    // shift and the test before it.
    return colonne > 0 && LibellesChamps[static_cast<std::size_t>(colonne - 1)].PlusieursLignes ? 2 : 1;
}

// Each cell says where it is: Gnumeric reads no cell that does not.
void EcrireCellule(QXmlStreamWriter &xml, qint64 ligne, int colonne, const QString &texte)
{
    // Built on the first call and reused, as this function runs for every cell of the sheet.
    static const QStringList Lettres = [] {
        QStringList lettres;
        for (int c = 0; c < CellulesTableur::NombreColonnes; ++c)
            lettres << CellulesTableur::Lettres(c);
        return lettres;
    }();
    xml.writeStartElement(QStringLiteral("c"));
    // Letters then row, both as a spreadsheet shows them: column 0 of row 1 is A1.
    xml.writeAttribute(QStringLiteral("r"), Lettres[colonne] + QString::number(ligne));
    xml.writeAttribute(QStringLiteral("s"), QString::number(FormatColonne(colonne)));
    // The text is in the cell itself; with this type the reader takes it from is/t and doesn't
    // interpret it as a number or a formula.
    xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    xml.writeStartElement(QStringLiteral("is"));
    xml.writeStartElement(QStringLiteral("t"));
    // Without it, a reader may drop spaces at the start or end of the text.
    xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    // Escapes <, > and &, so field text can't be taken for markup.
    xml.writeCharacters(texte);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

// Writes the sheet in the order the format requires: sheetViews, cols, then sheetData. apercu must
// come from the same logbook, as its widths are indexed by column.
void EcrireFeuille(QIODevice &membre, const QString &carnet, const CellulesTableur::TApercu &apercu)
{
    QXmlStreamWriter xml(&membre);
    xml.writeStartDocument();
    // Declared before the root so that it lands on worksheet; the elements below, written by bare
    // name, then belong to it.
    xml.writeDefaultNamespace(Principal);
    xml.writeStartElement(Principal, QStringLiteral("worksheet"));
    xml.writeStartElement(QStringLiteral("sheetViews"));
    xml.writeStartElement(QStringLiteral("sheetView"));
    xml.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
    xml.writeEmptyElement(QStringLiteral("pane"));
    // Attributes written after writeEmptyElement still go to that element, here pane. One row
    // stays above the split, so the scrolling part starts at A2.
    xml.writeAttribute(QStringLiteral("ySplit"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("topLeftCell"), QStringLiteral("A2"));
    xml.writeAttribute(QStringLiteral("activePane"), QStringLiteral("bottomLeft"));
    xml.writeAttribute(QStringLiteral("state"), QStringLiteral("frozen"));
    xml.writeEndElement();
    xml.writeEndElement();
    // Each column's cells default to Text, those the angler fills later too.
    xml.writeStartElement(QStringLiteral("cols"));
    for (int colonne = 0; colonne < CellulesTableur::NombreColonnes; ++colonne) {
        xml.writeEmptyElement(QStringLiteral("col"));
        // Columns count from 1 here, and min equal to max limits the element to one column.
        xml.writeAttribute(QStringLiteral("min"), QString::number(colonne + 1));
        xml.writeAttribute(QStringLiteral("max"), QString::number(colonne + 1));
        // The 2 added leaves a margin around the measured text.
        xml.writeAttribute(QStringLiteral("width"), QString::number(apercu.Largeurs[static_cast<std::size_t>(colonne)] + 2));
        xml.writeAttribute(QStringLiteral("style"), QString::number(FormatColonne(colonne)));
        xml.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("sheetData"));
    // Declared outside the callback so that numbering goes on from one slice to the next.
    qint64 ligne = 1;
    xml.writeStartElement(QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("r"), QString::number(ligne));
    for (int colonne = 0; colonne < CellulesTableur::NombreColonnes; ++colonne)
        EcrireCellule(xml, ligne, colonne, CellulesTableur::NomColonne(colonne));
    xml.writeEndElement();
    BilanCarnet::ParcourirCarnet(carnet, [&](std::span<const TFiche> fiches) {
        for (const TFiche &fiche : fiches) {
            xml.writeStartElement(QStringLiteral("row"));
            xml.writeAttribute(QStringLiteral("r"), QString::number(++ligne));
            // The header has row 1, so the first entry is in row 2 and its « Fiche » is 2 - 1 = 1.
            EcrireCellule(xml, ligne, 0, QString::number(ligne - 1));
            for (std::size_t k = 0; k < LibellesChamps.size(); ++k)
                EcrireCellule(xml, ligne, static_cast<int>(k + 1), CellulesTableur::Texte(fiche.*LibellesChamps[k].Champ));
            xml.writeEndElement();
        }
    });
    // Also closes sheetData and worksheet, which are still open here.
    xml.writeEndDocument();
}

}

QStringList Ecrire(const QString &carnet, TFlux &flux)
{
    // Done before anything is written to flux: a logbook refused at this reading leaves the output
    // empty.
    const CellulesTableur::TApercu apercu = CellulesTableur::Apercevoir(carnet);
    TZipEcrit zip(flux);
    // Member names must match the part names in Types and the targets of the relationships, or a
    // reader doesn't find the parts.
    zip.Ecrire(QStringLiteral("[Content_Types].xml"), Types);
    zip.Ecrire(QStringLiteral("_rels/.rels"), RelationsPaquet);
    zip.Ecrire(QStringLiteral("xl/workbook.xml"), Classeur);
    zip.Ecrire(QStringLiteral("xl/_rels/workbook.xml.rels"), RelationsClasseur);
    zip.Ecrire(QStringLiteral("xl/styles.xml"), Styles);
    // The XML writer is local to EcrireFeuille, so the sheet is complete and the writer gone
    // before the archive is finished.
    EcrireFeuille(zip.Membre(QStringLiteral("xl/worksheets/sheet1.xml")), carnet, apercu);
    // Comes after the last member: a ZIP ends with the directory that lists them all.
    zip.Terminer();
    return apercu.Avertissements;
}

}
