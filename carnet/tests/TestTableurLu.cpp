// The spreadsheet files, without the command: what the readers make of the
// XML that LibreOffice, Excel and others write, and the export read back.

#include "ERefusCarnet.h"
#include "FluxSortie.h"
#include "ImportCarnet.h"
#include "LecteurTableur.h"
#include "OdsCarnet.h"
#include "SupportOctets.h"
#include "XlsxCarnet.h"
#include "ZipEcrit.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The start of content.xml, left open after the header row so that a test's rows can follow it
// directly. The header is row 1 of the sheet, so the first row a test adds is row 2 in the
// expected results. The five captions are the logbook's fields, in their order.
const QByteArray DebutOds = QByteArrayLiteral(
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)"
    R"(<table:table table:name="Carnet">)"
    R"(<table:table-row><table:table-cell><text:p>Date</text:p></table:table-cell>)"
    R"(<table:table-cell><text:p>Taux d'alcool</text:p></table:table-cell><table:table-cell><text:p>Résultats</text:p></table:table-cell>)"
    R"(<table:table-cell><text:p>Lieu</text:p></table:table-cell><table:table-cell><text:p>Météo</text:p></table:table-cell>)"
    R"(</table:table-row>)");
const QByteArray FinOds = QByteArrayLiteral(R"(</table:table></office:spreadsheet></office:body></office:document-content>)");

// An ODS workbook whose first sheet has the header row, then lignes.
QByteArray Ods(const QByteArray &lignes, const QByteArray &apres = {})
{
    // apres goes in after the first table is closed, which is how a test adds a second sheet.
    // lignes is pasted in unchecked: markup left open in it makes the whole content.xml
    // ill-formed, and one of the refusals below relies on that.
    TFluxMemoire memoire;
    TZipEcrit zip(memoire);
    // An OpenDocument package has its mimetype entry first and uncompressed, so this call stays
    // ahead of content.xml.
    zip.Ecrire("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true);
    zip.Ecrire("content.xml", DebutOds + lignes + R"(</table:table>)" + apres
                                  + R"(</office:spreadsheet></office:body></office:document-content>)");
    // A zip's directory stands at its end: take the bytes only after Terminer().
    zip.Terminer();
    return memoire.Octets;
}

// The namespace shared by the workbook, its styles, its shared strings and its sheet. The
// relationships part has a namespace of its own.
const QByteArray Principal = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// An XLSX workbook: shared strings, cell format 1 a date (a format of its
// own) and 2 the built-in 14 (a date too), then the rows after the header.
QByteArray Xlsx(const QByteArray &lignes, const QByteArray &chaines = {}, const QByteArray &feuilles = {})
{
    TFluxMemoire memoire;
    TZipEcrit zip(memoire);
    // The sheet is found in two steps: r:id names a relationship, whose Target gives the part.
    // feuilles adds sheet elements after the first; they need no relationship for the test that
    // has the second sheet refused by its name.
    zip.Ecrire("xl/workbook.xml", R"(<workbook xmlns=")" + Principal
                                      + R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                                        R"(<sheets><sheet name="Carnet" sheetId="1" r:id="rId1"/>)"
                                      + feuilles + "</sheets></workbook>");
    // Each Target is relative to the folder of workbook.xml: worksheets/sheet1.xml means
    // xl/worksheets/sheet1.xml, the name the sheet must be written under below.
    zip.Ecrire("xl/_rels/workbook.xml.rels",
               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
               R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
               R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
               R"(</Relationships>)");
    // A cell's s attribute is a position in cellXfs, counted from 0, not a format number. So s="0"
    // gives format 49, the built-in Text; s="1" gives 164, declared here in numFmts; s="2" gives
    // 14, a built-in date that has no numFmt and that the reader must know by its number.
    zip.Ecrire("xl/styles.xml", R"(<styleSheet xmlns=")" + Principal
                                    + R"("><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy;[Red]&quot;y&quot;"/></numFmts>)"
                                      R"(<cellXfs count="3"><xf numFmtId="49"/><xf numFmtId="164"/><xf numFmtId="14"/></cellXfs></styleSheet>)");
    // A cell with t="s" holds the position of its text in this list, counted from 0, so the order
    // of the si elements in chaines matters to the rows that cite them.
    zip.Ecrire("xl/sharedStrings.xml", R"(<sst xmlns=")" + Principal + R"(">)" + chaines + "</sst>");
    zip.Ecrire("xl/worksheets/sheet1.xml",
               R"(<worksheet xmlns=")" + Principal
                   + R"("><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Date</t></is></c>)"
                     R"(<c r="B1" t="inlineStr"><is><t>Taux d'alcool</t></is></c><c r="C1" t="inlineStr"><is><t>Résultats</t></is></c>)"
                     R"(<c r="D1" t="inlineStr"><is><t>Lieu</t></is></c><c r="E1" t="inlineStr"><is><t>Météo</t></is></c></row>)"
                   + lignes + "</sheetData></worksheet>");
    zip.Terminer();
    return memoire.Octets;
}

// What one reading gave. An empty Refus means that the workbook was read to its end; after a
// refusal, Lignes keeps the rows read before it and Conversions stays empty.
struct TLu {
    QList<QStringList> Lignes; // after the header, each with its number first
    QStringList Conversions;
    QString Refus;
};

// Takes a workbook through the reader as an import would, but turns a refusal into a value that
// the tests can compare. The first refusal ends the reading, so this cannot show several refused
// rows at once; chaqueLigneRefuseeEnUneFois goes through ImportCarnet for that.
TLu Lire(const QByteArray &classeur)
{
    QBuffer tampon;
    // QBuffer ignores setData() once it is open, so the data comes first.
    tampon.setData(classeur);
    tampon.open(QIODevice::ReadOnly);
    TLu lu;
    try {
        if (!LecteurTableur::EstArchive(tampon))
            return {{}, {}, QStringLiteral("pas une archive")};
        const auto lecteur = LecteurTableur::Ouvrir(tampon, QStringLiteral("essai"));
        TLignesImport::TLigne ligne;
        bool entete = true;
        while (lecteur->Lire(ligne)) {
            // std::exchange gives true for the first row and false from then on, so the header is
            // dropped and the rest kept. The row's own number goes in front, which shows that
            // skipped rows are still counted. ligne serves for every row: its first Nombre fields
            // are the ones to take.
            if (!std::exchange(entete, false))
                lu.Lignes << (QStringList{QString::number(ligne.Ligne)} + ligne.Champs.first(ligne.Nombre));
        }
        // Asked for after the last row, so that the list covers the cells of the whole sheet.
        lu.Conversions = lecteur->Conversions();
    } catch (const ERefusCarnet &refus) {
        lu.Refus = refus.Message();
    }
    return lu;
}

// An expected row in the shape Lire() gives: the number as text, then the fields.
QStringList Ligne(int numero, const QStringList &champs)
{
    return QStringList{QString::number(numero)} + champs;
}

}

// The slots ending in _data fill the table of cases for the test of the same name, which Qt Test
// then runs once per case. The first tests work on XML written by hand, the last two on the
// logbook's own exports.
class TestTableurLu : public QObject {
    Q_OBJECT

private slots:
    void lectureDesCellules_data();
    void lectureDesCellules();
    void refusAvecSaPlace_data();
    void refusAvecSaPlace();
    void chaqueLigneRefuseeEnUneFois_data();
    void chaqueLigneRefuseeEnUneFois();
    void exportRelu_data();
    void exportRelu();
    void exportNommeCeQuiNePassePas();
};

void TestTableurLu::lectureDesCellules_data()
{
    QTest::addColumn<QByteArray>("classeur");
    QTest::addColumn<QList<QStringList>>("lignes");
    QTest::addColumn<QStringList>("conversions");

    // Repeats count in the numbering even when nothing comes out of them. The header is row 1, the
    // x row stands for 2 and 3, the empty rows for 4 to 1048574, so "fin" is in row 1048575. Its 4
    // empty cells put it in the fifth column, and the 16379 after it fill the sheet's 16384
    // columns without becoming fields.
    QTest::newRow("ods lignes et cellules répétées, vides sautées")
        << Ods(R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2"><text:p>x</text:p></table:table-cell>)"
               R"(<table:table-cell table:number-columns-repeated="3"/></table:table-row>)"
               R"(<table:table-row table:number-rows-repeated="1048571"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
               R"(<table:table-row><table:table-cell table:number-columns-repeated="4"/><table:table-cell><text:p>fin</text:p></table:table-cell>)"
               R"(<table:table-cell table:number-columns-repeated="16379"/></table:table-row>)")
        << QList<QStringList>{Ligne(2, {"x", "x", "", "", ""}), Ligne(3, {"x", "x", "", "", ""}),
                              Ligne(1048575, {"", "", "", "", "fin"})}
        << QStringList{};
    // text:s is one space, or as many as text:c says. A line break and the passage from one
    // paragraph to the next both give \n. The annotation's own paragraph must not leak into the
    // cell, a covered cell still takes its column, and office:string-value wins over the paragraph
    // displayed. The fifth cell, not written, comes back empty.
    QTest::newRow("ods espaces, tabulations, sauts, paragraphes, commentaire")
        << Ods(R"(<table:table-row><table:table-cell><text:p><text:s/>a<text:s text:c="3"/>b  c<text:tab/>d</text:p></table:table-cell>)"
               R"(<table:table-cell><text:p>un<text:line-break/>deux</text:p><text:p><text:span>trois</text:span> <text:a>quatre</text:a></text:p></table:table-cell>)"
               R"(<table:table-cell><office:annotation><text:p>note</text:p></office:annotation><text:p>vu</text:p></table:table-cell>)"
               R"(<table:covered-table-cell office:value-type="string" office:string-value="tel quel"><text:p>affiché</text:p></table:covered-table-cell>)"
               R"(</table:table-row>)")
        << QList<QStringList>{Ligne(2, {" a   b  c\td", "un\ndeux\ntrois quatre", "vu", "tel quel", ""})} << QStringList{};
    // The value comes from the typed attribute and not from the text displayed, which may have
    // lost something: 1E+05 gives 100000, 50 % gives 0,5 and 12/05/24 gives the year in full. B3
    // has no paragraph at all. Each such cell is also listed in the conversions, with its place
    // and the text kept.
    QTest::newRow("ods nombre, date, heure, logique tapés malgré le format Texte")
        << Ods(R"(<table:table-row><table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell>)"
               R"(<table:table-cell office:value-type="float" office:value="100000"><text:p>1E+05</text:p></table:table-cell>)"
               R"(<table:table-cell office:value-type="date" office:date-value="2024-05-12"><text:p>12/05/24</text:p></table:table-cell>)"
               R"(<table:table-cell office:value-type="percentage" office:value="0.5"><text:p>50 %</text:p></table:table-cell>)"
               R"(<table:table-cell office:value-type="time" office:time-value="PT06H30M00S"><text:p>06:30</text:p></table:table-cell>)"
               R"(</table:table-row><table:table-row><table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>VRAI</text:p></table:table-cell>)"
               R"(<table:table-cell office:value-type="date" office:date-value="2024-05-12T08:15:00"/></table:table-row>)")
        << QList<QStringList>{Ligne(2, {"7", "100000", "12/05/2024", "0,5", "06:30:00"}),
                              Ligne(3, {"VRAI", "12/05/2024 08:15:00", "", "", ""})}
        << QStringList{"A2 (nombre)\u00A0: «\u00A07\u00A0»", "B2 (nombre)\u00A0: «\u00A0100000\u00A0»",
                       "C2 (date)\u00A0: «\u00A012/05/2024\u00A0»", "D2 (nombre)\u00A0: «\u00A00,5\u00A0»",
                       "E2 (heure)\u00A0: «\u00A006:30:00\u00A0»", "A3 (valeur logique)\u00A0: «\u00A0VRAI\u00A0»",
                       "B3 (date)\u00A0: «\u00A012/05/2024 08:15:00\u00A0»"};
    // Cells are placed by their r: B2 and D2, not written, come back empty, and row 5 keeps its
    // number. The runs of a rich text are joined, its phonetic guide (rPh) is left out. _x0009_ is
    // an escaped tab, while _x005F_ is an escaped underscore, so _x005F_x0041_ gives the text
    // _x0041_ and not A. Row 6 holds just an empty text and is skipped like an empty row.
    QTest::newRow("xlsx textes partagés riches, chaînes en ligne, cellules et lignes sautées")
        << Xlsx(R"(<row r="2"><c r="A2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c><c r="E2" t="inlineStr"><is><r><t>en </t></r><r><rPr><b/></rPr><t>ligne</t></r></is></c></row>)"
                R"(<row r="5"><c r="B5" t="s"><v>2</v></c></row><row r="6"><c r="A6" t="s"><v>3</v></c></row>)",
                R"(<si><t xml:space="preserve"> 007 </t></si>)"
                R"(<si><r><t>deux</t></r><r><rPr><i/></rPr><t xml:space="preserve">
lignes</t></r><rPh><t>ふりがな</t></rPh></si>)"
                R"(<si><t>a_x0009_b _x005F_x0041_</t></si><si><t></t></si>)")
        << QList<QStringList>{Ligne(2, {" 007 ", "", "deux\nlignes", "", "en ligne"}), Ligne(5, {"", "a\tb _x0041_", "", "", ""})}
        << QStringList{};
    // A date is a plain number that its cell format alone tells apart: 45424 days is 12/05/2024,
    // and .25 of a day is 06:00:00. B2 has the Text format and is still a number, since it has no
    // text type. The last row and its cell have no r: they take the next places, row 3 and column
    // A.
    QTest::newRow("xlsx nombres, dates et logiques tapés malgré le format Texte")
        << Xlsx(R"(<row r="2"><c r="A2"><v>7</v></c><c r="B2" s="0"><v>1E+5</v></c><c r="C2" s="1"><v>45424</v></c>)"
                R"(<c r="D2" s="2"><v>45424.25</v></c><c r="E2" t="b"><v>0</v></c></row>)"
                R"(<row><c t="n"><v>0.1</v></c></row>)")
        << QList<QStringList>{Ligne(2, {"7", "100000", "12/05/2024", "12/05/2024 06:00:00", "FAUX"}), Ligne(3, {"0,1", "", "", "", ""})}
        << QStringList{"A2 (nombre)\u00A0: «\u00A07\u00A0»", "B2 (nombre)\u00A0: «\u00A0100000\u00A0»",
                       "C2 (date)\u00A0: «\u00A012/05/2024\u00A0»", "D2 (date)\u00A0: «\u00A012/05/2024 06:00:00\u00A0»",
                       "E2 (valeur logique)\u00A0: «\u00A0FAUX\u00A0»", "A3 (nombre)\u00A0: «\u00A00,1\u00A0»"};
}

void TestTableurLu::lectureDesCellules()
{
    QFETCH(QByteArray, classeur);
    QFETCH(QList<QStringList>, lignes);
    QFETCH(QStringList, conversions);
    const TLu lu = Lire(classeur);
    // Checked first, so that an unexpected refusal shows its message rather than a difference
    // between two lists.
    QVERIFY2(lu.Refus.isEmpty(), qPrintable(lu.Refus));
    QCOMPARE(lu.Lignes, lignes);
    QCOMPARE(lu.Conversions, conversions);
}

void TestTableurLu::refusAvecSaPlace_data()
{
    QTest::addColumn<QByteArray>("classeur");
    QTest::addColumn<QString>("refus");
    // One empty cell, then two repeated, put the formula in column D: the place named must count
    // repeats. The of: prefix of the file is not shown to the user.
    QTest::newRow("ods formule")
        << Ods(R"(<table:table-row><table:table-cell/><table:table-cell table:number-columns-repeated="2"/>)"
               R"(<table:table-cell table:formula="of:=1+1" office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell></table:table-row>)")
        << "cellule D2\u00A0: la formule «\u00A0=1+1\u00A0»";
    // The second sheet is refused even though it is empty.
    QTest::newRow("ods deuxième feuille")
        << Ods(R"(<table:table-row><table:table-cell><text:p>x</text:p></table:table-cell></table:table-row>)",
               R"(<table:table table:name="Feuille2"/>)")
        << "deuxième feuille, «\u00A0Feuille2\u00A0»";
    QTest::newRow("xlsx formule") << Xlsx(R"(<row r="3"><c r="B3"><f>SUM(A1:A2)</f><v>0</v></c></row>)")
                                  << "cellule B3\u00A0: la formule «\u00A0=SUM(A1:A2)\u00A0»";
    QTest::newRow("xlsx valeur d'erreur") << Xlsx(R"(<row r="2"><c r="C2" t="e"><v>#DIV/0!</v></c></row>)")
                                          << "cellule C2\u00A0: la valeur d'erreur «\u00A0#DIV/0!\u00A0»";
    QTest::newRow("xlsx deuxième feuille") << Xlsx({}, {}, R"(<sheet name="Notes" sheetId="2" r:id="rId9"/>)")
                                           << "deuxième feuille, «\u00A0Notes\u00A0»";
    // No shared strings are given here, so position 4 points to nothing.
    QTest::newRow("xlsx texte partagé absent") << Xlsx(R"(<row r="2"><c r="A2" t="s"><v>4</v></c></row>)")
                                               << "la cellule A2 renvoie à un texte partagé qui n'existe pas";
    // The paragraph, cell and row stay open when Ods() adds the end of the table, so the XML
    // reader meets the wrong closing tag.
    QTest::newRow("ods xml coupé") << Ods(R"(<table:table-row><table:table-cell><text:p>x)") << "classeur OpenDocument illisible";
    // A sound zip, so it passes EstArchive() and is refused later, for what it contains. The
    // lambda is called on the spot to give its bytes.
    QTest::newRow("archive ni ods ni xlsx") << [] {
        TFluxMemoire memoire;
        TZipEcrit zip(memoire);
        zip.Ecrire("autre.txt", "x");
        zip.Terminer();
        return memoire.Octets;
    }() << "ni un classeur ODS ni un classeur XLSX";
}

void TestTableurLu::refusAvecSaPlace()
{
    QFETCH(QByteArray, classeur);
    QFETCH(QString, refus);
    const TLu lu = Lire(classeur);
    // An accepted workbook fails here too: its empty Refus contains none of the expected texts.
    QVERIFY2(lu.Refus.contains(refus), qPrintable(lu.Refus));
}

void TestTableurLu::chaqueLigneRefuseeEnUneFois_data()
{
    QTest::addColumn<QByteArray>("classeur");
    QTest::addColumn<QString>("refus");
    const QByteArray celluleOds = R"(<table:table-cell><text:p>x</text:p></table:table-cell>)";
    const QByteArray formuleOds = R"(<table:table-cell table:formula="of:=1+1" office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell>)";
    // Row 2 has formulas in B2 and C2 but counts as one refused row, named by its first cell. Row
    // 3 is good, and A4 is still reported after it: the reading goes on past a refusal.
    QTest::newRow("ods, deux formules") << Ods("<table:table-row>" + celluleOds + formuleOds + formuleOds + "</table:table-row>"
                                               "<table:table-row>" + celluleOds + "</table:table-row>"
                                               "<table:table-row>" + formuleOds + "</table:table-row>")
                                        << "2\u00A0lignes refusées\u00A0:\n  cellule B2\u00A0: la formule «\u00A0=1+1\u00A0» n'est pas un "
                                           "texte que le carnet peut garder\u00A0; remplacez-la par le texte voulu\n  cellule A4\u00A0: la "
                                           "formule";
    QTest::newRow("xlsx, une formule et une valeur d'erreur")
        << Xlsx(R"(<row r="2"><c r="B2"><f>SUM(A1:A2)</f><v>0</v></c></row><row r="3"><c r="A3" t="e"><v>#N/A</v></c></row>)")
        << "2\u00A0lignes refusées\u00A0:\n  cellule B2\u00A0: la formule «\u00A0=SUM(A1:A2)\u00A0» n'est pas un texte que le "
           "carnet peut garder\u00A0; remplacez-la par le texte voulu\n  cellule A3\u00A0: la valeur d'erreur «\u00A0#N/A\u00A0»";
}

// A cell the logbook cannot take refuses its row alone: the import names
// every such row, as it does those of a CSV file.
void TestTableurLu::chaqueLigneRefuseeEnUneFois()
{
    QFETCH(QByteArray, classeur);
    QFETCH(QString, refus);
    QBuffer tampon(&classeur);
    tampon.open(QIODevice::ReadOnly);
    // Opened outside the try: the refusals expected here come from reading the rows, not from
    // opening the workbook. lecteur reads from tampon, which itself points to classeur, so both
    // must outlive it.
    const auto lecteur = LecteurTableur::Ouvrir(tampon, QStringLiteral("essai"));
    QString dit;
    try {
        ImportCarnet::FichesDepuis(*lecteur);
    } catch (const ERefusCarnet &refuse) {
        dit = refuse.Message();
    }
    QVERIFY2(dit.contains(refus), qPrintable(dit));
}

void TestTableurLu::exportRelu_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("ods") << false;
    QTest::newRow("xlsx") << true;
}

// Each text of the window comes back with its bytes, the memo's breaks as
// CR LF; the « Fiche » column is no field.
void TestTableurLu::exportRelu()
{
    QFETCH(bool, xlsx);
    QTemporaryDir dossier;
    QByteArray tous;
    // c is an int because an unsigned char could never reach 0x100 and the loop would not end.
    // This gives 224 bytes, 0x20 to 0xFF, which fit whole in one field of at most 255.
    for (int c = 0x20; c < 0x100; ++c)
        tous += static_cast<char>(c);
    // Chosen for what a spreadsheet tends to lose: zeros in front, spaces at the ends, a field of
    // one space, an empty line in the memo, the longest field, and texts that look like a formula
    // or a logical value. The last entry is empty and must still come back as an entry, hence the
    // 3 expected below.
    const QByteArray avant = FicheBrute({"007", "  deux  espaces ", "ligne 1\r\n\r\n  x\t\"y\" ", " ", "\x80 \x9c \xab \xbb"})
        + FicheBrute({tous.left(255), tous.mid(255 - 32), QByteArray(255, '1'), "=1+1", "TRUE"})
        + FicheBrute({"", "", "", "", ""});
    const QString carnet = dossier.filePath("peche.adr");
    EcrireOctets(carnet, avant);
    TFluxMemoire memoire;
    const QStringList avertissements = xlsx ? XlsxCarnet::Ecrire(carnet, memoire) : OdsCarnet::Ecrire(carnet, memoire);
    // No warning means that the writer had to replace or alter nothing, which the comparison of
    // bytes below depends on.
    QCOMPARE(avertissements, QStringList{});

    QBuffer tampon(&memoire.Octets);
    tampon.open(QIODevice::ReadOnly);
    const auto lecteur = LecteurTableur::Ouvrir(tampon, "export");
    const QString neuf = dossier.filePath("neuf.adr");
    QCOMPARE(ImportCarnet::Importer(neuf, *lecteur, {}).Apres, 3);
    QCOMPARE(LireOctets(neuf), avant);
    // Asked for after the import has read the rows. An empty list shows that 007, =1+1 and TRUE
    // were written as text cells, not as values that had to be turned back into text.
    QCOMPARE(lecteur->Conversions(), QStringList{});
}

void TestTableurLu::exportNommeCeQuiNePassePas()
{
    QTemporaryDir dossier;
    const QString carnet = dossier.filePath("peche.adr");
    // The first entry is plain and must draw no warning; the second has one trouble per field. A
    // CR LF is accepted in the memo but not in « Lieu », a field of one line. The NUL is built
    // with a length, since a literal "\0" would be taken as an empty string.
    EcrireOctets(carnet, FicheBrute({"a", "", "", "", ""}) + FicheBrute({"", "x\x01y", "a\rb", "c\r\nd", QByteArray(1, '\0')}));
    TFluxMemoire memoire;
    QCOMPARE(OdsCarnet::Ecrire(carnet, memoire),
             (QStringList{"fiche 2, «\u00A0Taux d'alcool\u00A0»\u00A0: le caractère de contrôle U+0001 ne s'écrit pas dans un "
                          "tableur\u00A0: il devient «\u00A0\uFFFD\u00A0», que l'import refusera tant qu'il n'est pas corrigé",
                          "fiche 2, «\u00A0Résultats\u00A0»\u00A0: un CR seul devient un saut de ligne, qui reviendra à l'import en CR LF",
                          "fiche 2, «\u00A0Lieu\u00A0»\u00A0: le saut de ligne reviendra à l'import comme une espace",
                          "fiche 2, «\u00A0Météo\u00A0»\u00A0: le caractère de contrôle U+0000 ne s'écrit pas dans un "
                          "tableur\u00A0: il devient «\u00A0\uFFFD\u00A0», que l'import refusera tant qu'il n'est pas corrigé"}));
    // What was replaced is refused on the way back, never taken for text.
    QBuffer tampon(&memoire.Octets);
    tampon.open(QIODevice::ReadOnly);
    const auto lecteur = LecteurTableur::Ouvrir(tampon, "export");
    QString refus;
    try {
        ImportCarnet::Importer(dossier.filePath("neuf.adr"), *lecteur, {});
    } catch (const ERefusCarnet &erreur) {
        refus = erreur.Message();
    }
    // Entry 2 of the logbook is row 3 of the sheet, after the header and entry 1: the export
    // counts entries, the import counts rows.
    QVERIFY2(refus.startsWith("ligne 3, champ «\u00A0Taux d'alcool\u00A0»\u00A0: le caractère «\u00A0\uFFFD\u00A0»"), qPrintable(refus));
    // Entry 1 was good, yet no logbook is created: a single refused row stops the whole import
    // before anything is written.
    QVERIFY(!QFile::exists(dossier.filePath("neuf.adr")));
}

// Runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestTableurLu)
#include "TestTableurLu.moc"
