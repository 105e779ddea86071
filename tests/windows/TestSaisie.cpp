// Every way text can reach a field ends with the field holding only what
// the logbook stores exactly, and the file holding what the field shows.

#include "Banc.h"
#include "TexteChamp.h"
#include "SupportOctets.h"
#include "TexteAnsi.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Two UTF-16 units in a QString for one character, so a field that checked each unit alone would
// be looking at halves.
const QString Poisson = QStringLiteral("\U0001F41F"); // outside the Basic Multilingual Plane
const QString UsagePrive = QStringLiteral("\uE000");
const QString MarqueDroiteAGauche = QStringLiteral("\u200F"); // an invisible format character
// One more than the 255 a field holds, so it is too long even for an empty one.
const QString Trop(256, QLatin1Char('x'));

// What a source offers: "texte", "markdown", "html", or "markdown+texte"
// (markdown offered first, as some editors do).
QMimeData *Donnees(const QString &format, const QString &texte)
{
    // The caller owns the result: the clipboard takes it over in one case, and a unique_ptr holds
    // it in the other.
    auto *donnees = new QMimeData;
    // The markdown carries asterisks and a character that cannot be stored, so a field that read
    // it instead of the plain text would give a visibly different result.
    if (format == QLatin1String("markdown") || format == QLatin1String("markdown+texte"))
        donnees->setData(QStringLiteral("text/markdown"), ("**" + texte + "** " + Poisson).toUtf8());
    if (format == QLatin1String("html"))
        donnees->setHtml("<b>" + texte + "</b>");
    // Set after the markdown, so that the plain text comes second in the list of formats.
    if (format == QLatin1String("texte") || format == QLatin1String("markdown+texte"))
        donnees->setText(texte);
    return donnees;
}

void Entrer(QWidget *champ, const QString &maniere, const QString &format, const QString &ajout)
{
    AllerAuBout(champ);
    // Used as a position for the accessibility calls. The rows start from "Lac", which has no line
    // break, so the length and the position agree.
    const auto longueur = static_cast<int>(dynamic_cast<TControleTexte *>(champ)->Texte().size());
    if (maniere == QLatin1String("touche")) {
        // One key whose text is the whole of ajout, as a keyboard layout
        // or a compose key sends it.
        QTest::sendKeyEvent(QTest::Click, champ, Qt::Key_unknown, ajout, Qt::NoModifier);
    } else if (maniere == QLatin1String("collage") || maniere == QLatin1String("annuler")) {
        // The clipboard takes ownership of the object, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(Donnees(format, ajout));
        Touche(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        // Undo, then both usual redo shortcuts, since the one that works depends on the platform.
        // The refused paste must not come back through any of them.
        if (maniere == QLatin1String("annuler")) {
            Touche(Qt::Key_Z, QStringLiteral("\x1A"), Qt::ControlModifier);
            Touche(Qt::Key_Z, QStringLiteral("\x1A"), Qt::ControlModifier | Qt::ShiftModifier);
            Touche(Qt::Key_Y, QStringLiteral("\x19"), Qt::ControlModifier);
        }
    } else if (maniere == QLatin1String("depot")) {
        // A drop only borrows its data, so the object is held here and freed after Deposer()
        // returns.
        const std::unique_ptr<QMimeData> donnees(Donnees(format, ajout));
        Deposer(champ, *donnees);
    } else if (maniere == QLatin1String("methode")) {
        SaisirParMethode(champ, ajout);
    } else if (maniere == QLatin1String("acces-texte")) {
        // Sets the whole value, so the text already there is joined to ajout to stand for an
        // addition.
        Accessible(champ)->setText(QAccessible::Value, dynamic_cast<TControleTexte *>(champ)->Texte() + ajout);
    } else if (maniere == QLatin1String("acces-insertion")) {
        TexteModifiable(champ)->insertText(longueur, ajout);
    } else if (maniere == QLatin1String("acces-remplacement")) {
        // Replaces everything from the first character to the last, so an accepted row expects
        // ajout alone, without "Lac".
        TexteModifiable(champ)->replaceText(0, longueur, ajout);
    } else {
        // Many rows expect "Lac" unchanged, and a misspelt way in would pass them by doing
        // nothing.
        throw std::invalid_argument("unknown way in");
    }
}

}

class TestSaisie : public QObject {
    Q_OBJECT

private slots:
    void chaqueEntree_data();
    void chaqueEntree();
};

void TestSaisie::chaqueEntree_data()
{
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("maniere");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("ajout");
    QTest::addColumn<QString>("attendu"); // the field's text after, from "Lac"

    // With the three letters of "Lac", 252 more make exactly 255.
    const QString a252(252, QLatin1Char('a'));
    const QString x252(252, QLatin1Char('x'));
    for (const QString champ : {"Nom", "Adresse"}) {
        const auto ligne = [&champ](const char *nom) -> QTestData & {
            return QTest::newRow(qPrintable(champ + ": " + nom)) << champ;
        };
        ligne("touche, paire de substitution") << "touche" << "" << Poisson << "Lac";
        ligne("touche, usage privé") << "touche" << "" << UsagePrive << "Lac";
        ligne("touche, caractère de format") << "touche" << "" << MarqueDroiteAGauche << "Lac";
        ligne("touche acceptée") << "touche" << "" << "é" << "Lacé";
        ligne("collage hors Windows-1252") << "collage" << "texte" << "un " + Poisson << "Lac";
        // The 256 letters are cut to the 252 that fit after "Lac". Through insertText(), the same
        // text is refused whole further down.
        ligne("collage de 256 octets, coupé") << "collage" << "texte" << Trop << "Lac" + x252;
        // 3, 252 and 1 make 256, one too many, so only the final "b" is lost.
        ligne("collage qui dépasse avec l'existant, coupé") << "collage" << "texte" << a252 + "b" << "Lac" + a252;
        // Markdown or HTML offered without plain text gives the field nothing to take, and its
        // content is not converted.
        ligne("collage markdown seul") << "collage" << "markdown" << "gras" << "Lac";
        ligne("collage HTML seul") << "collage" << "html" << "gras" << "Lac";
        ligne("collage markdown avant le texte") << "collage" << "markdown+texte" << "gras" << "Lacgras";
        ligne("dépôt hors Windows-1252") << "depot" << "texte" << Poisson << "Lac";
        ligne("dépôt de 256 octets, coupé") << "depot" << "texte" << Trop << "Lac" + x252;
        ligne("dépôt markdown seul") << "depot" << "markdown" << "gras" << "Lac";
        ligne("dépôt HTML seul") << "depot" << "html" << "gras" << "Lac";
        ligne("dépôt markdown avant le texte") << "depot" << "markdown+texte" << "gras" << "Lacgras";
        ligne("méthode de saisie hors Windows-1252") << "methode" << "" << Poisson << "Lac";
        ligne("méthode de saisie, 256 octets, coupée") << "methode" << "" << Trop << "Lac" + x252;
        ligne("méthode de saisie acceptée") << "methode" << "" << "ç" << "Lacç";
        ligne("accessibilité setText hors Windows-1252") << "acces-texte" << "" << Poisson << "Lac";
        // 3 and 308 make 311. Setting the value through accessibility is all or nothing, so the
        // old text stays and nothing is cut.
        ligne("accessibilité setText, 311 caractères") << "acces-texte" << "" << QString(308, 'y') << "Lac";
        ligne("accessibilité insertText hors Windows-1252") << "acces-insertion" << "" << Poisson << "Lac";
        ligne("accessibilité insertText, 256 octets") << "acces-insertion" << "" << Trop << "Lac";
        ligne("accessibilité insertText acceptée") << "acces-insertion" << "" << " gelé" << "Lac gelé";
        ligne("accessibilité replaceText acceptée") << "acces-remplacement" << "" << "Gave" << "Gave";
        // The "x" could be stored, but it came in the same paste as a character that cannot, so it
        // is refused with it.
        ligne("annuler et refaire après un refus") << "annuler" << "texte" << "x" + Poisson << "Lac";
        // The memo's replaceText is a removal then an insertion: both go.
        ligne("accessibilité replaceText, 256 octets") << "acces-remplacement" << "" << Trop << "Lac";
    }
    // A line break in a one-line field is a space, on screen and on disk.
    QTest::newRow("Nom: collage de deux lignes") << "Nom" << "collage" << "texte" << " un\r\ndeux\ntrois\rquatre" << "Lac un deux trois quatre";
    QTest::newRow("Nom: dépôt de deux lignes") << "Nom" << "depot" << "texte" << "\nun" << "Lac un";
    // The memo keeps the breaks and turns a lone LF and a lone CR alike into CR LF.
    QTest::newRow("Adresse: collage de deux lignes") << "Adresse" << "collage" << "texte" << "\nun\rdeux" << "Lac\r\nun\r\ndeux";
}

void TestSaisie::chaqueEntree()
{
    QFETCH(QString, champ);
    QFETCH(QString, maniere);
    QFETCH(QString, format);
    QFETCH(QString, ajout);
    QFETCH(QString, attendu);

    TBanc banc;
    // All five fields start with the same old word, so the final comparison shows whether a field
    // other than the one under test was changed.
    banc.EcrireCarnet(FicheBrute({"ancien", "ancien", "ancien", "ancien", "ancien"}));
    banc.Demarrer();
    Cliquer(Form1->Button1);
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QWidget *controle = Form2->findChild<QWidget *>(champ);
    auto *texte = dynamic_cast<TControleTexte *>(controle);
    QVERIFY(texte != nullptr);
    Cliquer(controle);
    // Selects the old word so that typing replaces it. "Lac" then comes from real keys and is in
    // the undo history, which the row that undoes and redoes needs.
    Touche(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    Taper(controle, QStringLiteral("Lac"));
    QCOMPARE(texte->Texte(), QStringLiteral("Lac"));

    Entrer(controle, maniere, format, ajout);
    QCOMPARE(texte->Texte(), attendu);
    // Asks the program's own rule about the text, apart from the expected value in the table.
    QVERIFY(TexteChamp::Tient(texte->Texte()));

    Cliquer(Form2->Quitter);
    // Back to the welcome window alone: the logbook has closed, and its content can be read from
    // the file.
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    std::array<QByteArray, 5> octets{"ancien", "ancien", "ancien", "ancien", "ancien"};
    // Nom is the first field of a record and Adresse the third. The other four must still hold
    // their old word.
    octets[champ == QLatin1String("Nom") ? 0 : 2] = TexteAnsi::VersOctets(attendu);
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheBrute(octets));
    // A refused or cut text is explained at the field, so no message box may have opened along the
    // way.
    QVERIFY(banc.Boites().isEmpty());
}

GRAVOLIN_TESTS_FENETRES(TestSaisie)

#include "TestSaisie.moc"
