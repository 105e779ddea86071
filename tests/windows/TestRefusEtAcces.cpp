// A field that refuses or cuts a text says why, where a screen reader
// hears it too, and keeps what the user can undo; the windows tell a
// screen reader what they are and where the user is in the logbook.

#include "Banc.h"
#include "SupportOctets.h"
#include "TexteAnsi.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <stdexcept>

namespace {

// Five characters, and five bytes in Windows-1252: typed after 250 letters, it fills a field to
// exactly 255.
const QString Gele = QStringLiteral(" gelé");

// The expected sentences are compared whole, so the no-break spaces inside the quotation marks and
// before the colon count as much as the letters.
const QString Fleche = QStringLiteral("Le caractère «\u00A0→\u00A0» ne peut pas être gardé dans le carnet.");
// U+200F draws nothing on screen, so the sentence names it by its code point instead of showing it
// between the quotation marks.
const QString Invisible = QStringLiteral("Le caractère «\u00A0U+200F\u00A0» ne peut pas être gardé dans le carnet.");
const QString Kanji = QStringLiteral("Le caractère «\u00A0日\u00A0» ne peut pas être gardé dans le carnet.");
// The one-line fields and the memo share the limit of 255. Only the memo's sentence adds that a
// line break takes two, because a one-line field holds none.
const QString PleinLigne = QStringLiteral("Ce champ est plein\u00A0: 255\u00A0caractères au plus.");
const QString PleinMemo =
    QStringLiteral("Ce champ est plein\u00A0: 255\u00A0caractères au plus, un retour à la ligne en compte deux.");
const QString CoupeLigne = QStringLiteral("Le texte a été coupé\u00A0: ce champ garde 255\u00A0caractères au plus.");
const QString CoupeMemo = QStringLiteral(
    "Le texte a été coupé\u00A0: ce champ garde 255\u00A0caractères au plus, un retour à la ligne en compte deux.");

// Reads the description through the accessibility interface, as a screen reader would. The tests
// use it for a field, for a window and for a button alike.
QString Description(QObject *objet)
{
    return Accessible(objet)->text(QAccessible::Description);
}

// A cast across from the widget to the text interface it also implements. It gives null for any
// other widget, and the tests use the result unchecked, so champ has to be a text control.
TControleTexte *Texte(QWidget *champ)
{
    return dynamic_cast<TControleTexte *>(champ);
}

// Looks the field up by object name, which lets the data rows name it as plain text. Form2 has to
// exist, so this comes after Demarrer().
QWidget *Champ(const QString &nom)
{
    return Form2->findChild<QWidget *>(nom);
}

// Throws where a test would use QVERIFY: QVERIFY only returns from the function it stands in, and
// the calling test would go on with a window that is not active.
void OuvrirCarnet()
{
    Cliquer(Form1->Button1);
    if (!QTest::qWaitForWindowActive(Form2))
        throw std::runtime_error("the logbook window never became active");
}

void Annuler()
{
    Touche(Qt::Key_Z, QStringLiteral("\x1A"), Qt::ControlModifier);
}

// Brings texte into champ as maniere says: "collage" (Ctrl+V), "menu"
// (the field's menu), "depot", "methode",
// "acces-insertion" (at the end), "acces-remplacement" (of the whole
// text), "acces-texte" (setText of the whole value).
void Entrer(QWidget *champ, const QString &maniere, const QString &texte)
{
    // Each way in starts with the cursor at the end of the text, so that pasted, dropped and
    // composed text is added after what is there.
    AllerAuBout(champ);
    // Counted by the accessibility interface, since the positions given to insertText() and
    // replaceText() below are read by that same interface. Texte() counts a line break of the memo
    // as two characters.
    const auto longueur = static_cast<int>(Accessible(champ)->textInterface()->characterCount());
    if (maniere == QLatin1String("collage")) {
        QGuiApplication::clipboard()->setText(texte);
        Touche(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    } else if (maniere == QLatin1String("menu")) {
        // The field's own menu, opened from the keyboard, then its paste.
        QGuiApplication::clipboard()->setText(texte);
        // Sent as a request from the keyboard, at a point just inside the field. The menu must
        // open without blocking, because the next lines look for it as soon as sendEvent()
        // returns.
        QContextMenuEvent demande(QContextMenuEvent::Keyboard, QPoint(2, 2), champ->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(champ, &demande);
        // Null when no popup is open, and also when the open popup is not a menu. Both end in the
        // exception below.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr)
            throw std::runtime_error("no menu");
        const QList<QAction *> actions = menu->actions();
        // Named in the language Qt speaks here.
        const QString nom = QCoreApplication::translate(qobject_cast<QLineEdit *>(champ) ? "QLineEdit" : "QWidgetTextControl",
                                                        "&Paste");
        // Compared by its beginning only, because Qt may put a tab and the shortcut after the
        // action's name. The name is translated in the context of the class that builds the menu,
        // which differs between a one-line edit and the memo.
        const auto coller = std::find_if(actions.cbegin(), actions.cend(), [&nom](const QAction *action) {
            return action->text().startsWith(nom);
        });
        if (coller == actions.cend())
            throw std::runtime_error("no paste in the menu");
        (*coller)->trigger();
        // Triggering the action from code does not close the popup. Left open, it would stand
        // between the field and the keys sent afterwards.
        menu->close();
    } else if (maniere == QLatin1String("depot")) {
        // Stays owned by this block and goes away at its end, so the drop has to be finished when
        // Deposer() returns.
        QMimeData donnees;
        donnees.setText(texte);
        Deposer(champ, donnees);
    } else if (maniere == QLatin1String("methode")) {
        SaisirParMethode(champ, texte);
    } else if (maniere == QLatin1String("acces-insertion")) {
        // longueur is the position just after the last character, so this adds at the end and
        // replaces nothing.
        TexteModifiable(champ)->insertText(longueur, texte);
    } else if (maniere == QLatin1String("acces-remplacement")) {
        TexteModifiable(champ)->replaceText(0, longueur, texte);
    } else if (maniere == QLatin1String("acces-texte")) {
        Accessible(champ)->setText(QAccessible::Value, texte);
    } else {
        // Several rows expect the text to stay as it was. A misspelt way in that did nothing would
        // let them pass, so it stops the test instead.
        throw std::invalid_argument("unknown way in");
    }
}

}

// The class holds no state: each test function builds its own TBanc and starts the program on it,
// so a row depends on no row before it. Qt Test pairs a function with its table by the _data
// suffix.
class TestRefusEtAcces : public QObject {
    Q_OBJECT

private slots:
    void refusExpliqueEtAnnulable_data();
    void refusExpliqueEtAnnulable();
    void texteTropLongCoupeAuDebut_data();
    void texteTropLongCoupeAuDebut();
    void remplacementRefuseGardeLeTexte_data();
    void remplacementRefuseGardeLeTexte();
    void memoLuAvecSautsSeuls_data();
    void memoLuAvecSautsSeuls();
    void sautDeLigneDansUneLigne_data();
    void sautDeLigneDansUneLigne();
    void positionLueApresChaqueMouvement();
    void rolesDesFenetres_data();
    void rolesDesFenetres();
    void boutonsQuitterDecrits();
};

void TestRefusEtAcces::refusExpliqueEtAnnulable_data()
{
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("avant");   // the text put in place, then " gelé" typed
    QTest::addColumn<QString>("maniere"); // "touche" or a way of Entrer()
    QTest::addColumn<QString>("ajout");
    QTest::addColumn<QString>("raison");
    QTest::addColumn<bool>("annulable"); // Qt's edit forgets its history on setText

    // With the five characters of Gele typed after it, the field holds 255 and one more character
    // is too many.
    const QString a250(250, QLatin1Char('a'));
    for (const QString champ : {"Nom", "Adresse"}) {
        const bool memo = champ == QLatin1String("Adresse");
        // Starts a row with its name and its first column, and returns it so that the caller
        // streams the other columns in the order declared above.
        const auto ligne = [&champ](const char *nom) -> QTestData & {
            return QTest::newRow(qPrintable(champ + ": " + nom)) << champ;
        };
        ligne("touche hors Windows-1252") << "Lac" << "touche" << "→" << Fleche << true;
        ligne("touche invisible hors Windows-1252") << "Lac" << "touche" << "\u200F" << Invisible << true;
        ligne("touche, champ plein") << a250 << "touche" << "x" << (memo ? PleinMemo : PleinLigne) << true;
        // Two characters of the pasted text cannot be stored, and the reason names the first one.
        // Nothing of the paste is kept, not even "Sortie ".
        ligne("collage hors Windows-1252") << "Lac" << "collage" << "Sortie 日本" << Kanji << true;
        // The last column is memo itself: after this refusal the memo can still undo the typing,
        // and the one-line field cannot.
        ligne("accessibilité, insertion qui déborde") << a250 << "acces-insertion" << "xyz"
                                                       << (memo ? PleinMemo : PleinLigne) << memo;
    }
    // 249 letters and the five of Gele make 254, so one byte is free. Enter needs two and would
    // reach 256, so it is refused where a letter would still fit.
    QTest::newRow("Adresse: Entrée, champ plein") << "Adresse" << QString(249, 'a') << "touche" << "\r" << PleinMemo
                                                   << true;
}

void TestRefusEtAcces::refusExpliqueEtAnnulable()
{
    QFETCH(QString, champ);
    QFETCH(QString, avant);
    QFETCH(QString, maniere);
    QFETCH(QString, ajout);
    QFETCH(QString, raison);
    QFETCH(bool, annulable);

    TBanc banc;
    banc.Demarrer();
    OuvrirCarnet();
    QWidget *controle = Champ(champ);
    // The first text is put in by code and only Gele is typed, so the typing is a separate change
    // that Ctrl+Z can take back alone.
    Texte(controle)->Remplacer(avant);
    AllerAuBout(controle);
    Taper(controle, Gele);
    QCOMPARE(Texte(controle)->Texte(), avant + Gele);
    // Empty before the refusal, so the reason read further down can only come from it.
    QCOMPARE(Description(controle), QString());

    if (maniere == QLatin1String("touche")) {
        // Enter has to come with its own key code to count as a line break. For the other rows the
        // text carried by the event is what matters, and the key stays unknown.
        const Qt::Key touche = ajout == QLatin1String("\r") ? Qt::Key_Return : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, controle, touche, ajout, Qt::NoModifier);
    } else {
        Entrer(controle, maniere, ajout);
    }
    QCOMPARE(Texte(controle)->Texte(), avant + Gele);
    // Said at the field, and to a screen reader.
    QCOMPARE(QToolTip::text(), raison);
    QCOMPARE(Description(controle), raison);

    if (annulable) {
        // What was typed before the refusal is still undone by Ctrl+Z.
        Annuler();
        // One Ctrl+Z takes back the whole of Gele, so its five keystrokes still form a single step
        // after the refusal.
        QCOMPARE(Texte(controle)->Texte(), avant);
        // An accepted change takes the reason back.
        QCOMPARE(Description(controle), QString());
    } else {
        // Qt's edit replaced its whole text: no history, and Ctrl+Z does
        // not bring the refused text back to be refused again.
        Annuler();
        QCOMPARE(Texte(controle)->Texte(), avant + Gele);
    }
}

void TestRefusEtAcces::texteTropLongCoupeAuDebut_data()
{
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("maniere");
    QTest::addColumn<QString>("avant");
    QTest::addColumn<QString>("ajout");
    QTest::addColumn<QString>("apres");
    QTest::addColumn<QString>("raison"); // empty: none

    // 300 digits in a repeating run: the result shows which part was kept, which a run of one
    // letter would not.
    QString chiffres;
    for (int i = 0; i < 30; ++i)
        chiffres += QStringLiteral("0123456789");
    for (const QString champ : {"Nom", "Adresse"}) {
        const bool memo = champ == QLatin1String("Adresse");
        for (const QString maniere : {"collage", "menu", "depot", "methode"}) {
            const auto ligne = [&](const char *nom) -> QTestData & {
                return QTest::newRow(qPrintable(champ + ", " + maniere + ": " + nom)) << champ << maniere;
            };
            // An empty field keeps the first 255 digits and drops the last 45.
            ligne("300 caractères") << "" << chiffres << chiffres.left(255) << (memo ? CoupeMemo : CoupeLigne);
            // "Lac " takes four of the 255, which leaves room for 251 digits. The text already
            // there is never what gets cut.
            ligne("après le texte déjà là") << "Lac " << chiffres << "Lac " + chiffres.left(251)
                                           << (memo ? CoupeMemo : CoupeLigne);
            // 250 and 5 make exactly 255: nothing is cut, so no reason may be given.
            ligne("juste ce qui tient") << QString(250, 'a') << "aaaaa" << QString(255, 'a') << "";
        }
    }
    // A line break is two bytes: kept whole or not at all.
    QTest::newRow("Adresse: saut de ligne qui ne tient pas") << "Adresse" << "collage" << QString(250, 'a')
                                                             << "1234\nb" << QString(250, 'a') + "1234" << CoupeMemo;
    // 250 letters, three digits and the two bytes of the break make 255, and the "b" is dropped.
    // In the row above, the break would end at 256: the text stops there, and the "b" after it is
    // dropped too, although one byte is free. What is kept is always a beginning of the text.
    QTest::newRow("Adresse: saut de ligne qui tient") << "Adresse" << "collage" << QString(250, 'a') << "123\nb"
                                                      << QString(250, 'a') + "123\r\n" << CoupeMemo;
}

void TestRefusEtAcces::texteTropLongCoupeAuDebut()
{
    QFETCH(QString, champ);
    QFETCH(QString, maniere);
    QFETCH(QString, avant);
    QFETCH(QString, ajout);
    QFETCH(QString, apres);
    QFETCH(QString, raison);

    TBanc banc;
    banc.Demarrer();
    OuvrirCarnet();
    QWidget *controle = Champ(champ);
    Texte(controle)->Remplacer(avant);
    Entrer(controle, maniere, ajout);
    QCOMPARE(Texte(controle)->Texte(), apres);
    QCOMPARE(Description(controle), raison);
    if (!raison.isEmpty())
        QCOMPARE(QToolTip::text(), raison);

    // The cut text is one change the user can undo.
    Annuler();
    // A single Ctrl+Z brings back the earlier text, so inserting and cutting may not leave two
    // steps in the history.
    QCOMPARE(Texte(controle)->Texte(), avant);

    // The undo has just removed the cut text, so it is put back before closing, to check that the
    // file takes it whole.
    Texte(controle)->Remplacer(apres);
    Cliquer(Form2->Quitter);
    // One entry for each of the five fields of a record, empty unless set. Nom is the first and
    // Adresse the third.
    QByteArrayList octets(5);
    octets[champ == QLatin1String("Nom") ? 0 : 2] = TexteAnsi::VersOctets(apres);
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheBrute({octets[0], octets[1], octets[2], octets[3], octets[4]}));
}

void TestRefusEtAcces::remplacementRefuseGardeLeTexte_data()
{
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("maniere");
    QTest::addColumn<QString>("avant");

    // Holds a line break, so giving the text back after a refusal has to restore the CR LF as well
    // as the letters.
    const QString memo = QStringLiteral("Une truite\r\nun brochet");
    for (const QString maniere : {"acces-remplacement", "acces-texte"}) {
        QTest::newRow(qPrintable("Résultats, " + maniere)) << "Adresse" << maniere << memo;
        // Starting from nothing, the refusal must leave the field empty and not keep the first 255
        // characters, as a paste would.
        QTest::newRow(qPrintable("Résultats vide, " + maniere)) << "Adresse" << maniere << "";
        QTest::newRow(qPrintable("Lieu, " + maniere)) << "Telephone" << maniere << "Gave d'Oloron";
        QTest::newRow(qPrintable("Date, " + maniere)) << "Nom" << maniere << "1er mai";
    }
}

void TestRefusEtAcces::remplacementRefuseGardeLeTexte()
{
    QFETCH(QString, champ);
    QFETCH(QString, maniere);
    QFETCH(QString, avant);

    TBanc banc;
    banc.Demarrer();
    OuvrirCarnet();
    QWidget *controle = Champ(champ);
    Texte(controle)->Remplacer(avant);

    // 300 characters, as a screen reader or a dictation tool replaces a
    // field's whole text: Qt takes it as a removal, then an insertion.
    Entrer(controle, maniere, QString(300, QLatin1Char('y')));
    // By the time the insertion is refused the old text has already been removed, so an unchanged
    // text here means that the field put it back.
    QCOMPARE(Texte(controle)->Texte(), avant);
    // Only the beginning is compared, because the end of the sentence differs between the memo and
    // a one-line field.
    QVERIFY(Description(controle).startsWith(QStringLiteral("Ce champ est plein")));

    // The same after the event loop ran between the two.
    QCoreApplication::processEvents();
    // A second replacement shows that the first refusal left nothing behind that would spoil the
    // next one.
    Entrer(controle, maniere, QString(300, QLatin1Char('y')));
    QCOMPARE(Texte(controle)->Texte(), avant);

    Cliquer(Form2->Quitter);
    // Set at 0, 2 or 3 for Nom, Adresse or Telephone. When the earlier text was empty, the file is
    // not compared.
    QByteArrayList octets(5);
    octets[champ == QLatin1String("Nom") ? 0 : champ == QLatin1String("Adresse") ? 2 : 3] = TexteAnsi::VersOctets(avant);
    if (!avant.isEmpty())
        QCOMPARE(LireOctets(banc.CheminCarnet()), FicheBrute({octets[0], octets[1], octets[2], octets[3], octets[4]}));
}

void TestRefusEtAcces::memoLuAvecSautsSeuls_data()
{
    QTest::addColumn<QString>("frappe"); // "\b" is Backspace, "\r" Enter, "\x01" Ctrl+A
    QTest::addColumn<QByteArray>("enregistre");

    // 41 lines joined by lone LF, as another program wrote them: 245 bytes
    // in the file, 285 if each break took CR LF.
    const QByteArrayList lignes(41, QByteArrayLiteral("abcde"));
    // 41 lines of five letters make 205 bytes and the 40 breaks bring them to 245, which leaves
    // ten bytes free as long as the breaks stay single.
    const QByteArray lu = lignes.join('\n');
    QTest::newRow("retour arrière") << "\b" << lu.chopped(1);
    QTest::newRow("une lettre") << "x" << lu + "x";
    // Enter adds one byte here, not two: a text kept with lone LF gets its new breaks in the same
    // form.
    QTest::newRow("Entrée") << "\r" << lu + "\n";
    // Ten letters take the text from 245 to 255, and the "y" is refused.
    QTest::newRow("jusqu'au plein, puis une lettre de trop") << "xxxxxxxxxxy" << lu + "xxxxxxxxxx";
    // Nine letters reach 254, and the break, one byte in this form, fills the field exactly.
    QTest::newRow("Entrée qui tient juste") << "xxxxxxxxx\r" << lu + "xxxxxxxxx\n";
    QTest::newRow("Entrée de trop au plein") << "xxxxxxxxxx\r" << lu + "xxxxxxxxxx";
    // Each line takes six keys, five letters and a break, so 36 keys remove six lines. The 35 left
    // need 175 bytes and 34 breaks of two, 243 in all, so they are saved with CR LF.
    QTest::newRow("six lignes effacées: tient en CR LF") << QString(36, u'\b') << lignes.mid(0, 35).join("\r\n");
    // The literal is split in two because "c" is a hexadecimal digit: written in one piece, it
    // would become part of the \x01 escape.
    QTest::newRow("tout remplacé") << "\x01" "court" << QByteArray("court");
}

void TestRefusEtAcces::memoLuAvecSautsSeuls()
{
    QFETCH(QString, frappe);
    QFETCH(QByteArray, enregistre);

    TBanc banc;
    // Written before the program starts, so the field gets its lone LF from the file and not from
    // typing.
    banc.EcrireCarnet(FicheBrute({"", "", QByteArrayList(41, "abcde").join('\n'), "", ""}));
    banc.Demarrer();
    OuvrirCarnet();
    AllerAuBout(Form2->Adresse);
    // Keys go in one at a time, so the limit is checked again at each one, with the text as the
    // earlier keys left it.
    for (const QChar c : frappe) {
        if (c == u'\b')
            Touche(Qt::Key_Backspace);
        else if (c == u'\r')
            Touche(Qt::Key_Return, QStringLiteral("\r"));
        else if (c == u'\x01')
            Touche(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
        else
            Taper(Form2->Adresse, c);
    }

    // What the field took is stored whole, never cut by the save.
    Cliquer(Form2->Quitter);
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheBrute({"", "", enregistre, "", ""}));
}

void TestRefusEtAcces::sautDeLigneDansUneLigne_data()
{
    QTest::addColumn<QString>("maniere");
    QTest::addColumn<QString>("ajout");
    QTest::addColumn<QString>("apres");

    for (const QString maniere : {"collage", "depot", "methode", "acces-insertion"}) {
        const auto ligne = [&maniere](const char *nom) -> QTestData & {
            return QTest::newRow(qPrintable(maniere + ": " + nom)) << maniere;
        };
        ligne("CR LF") << "de\r\nPau" << "Gave de Pau";
        ligne("CR") << "de\rPau" << "Gave de Pau";
        ligne("LF") << "de\nPau" << "Gave de Pau";
        // U+2028 is not in Windows-1252 either, yet it is taken as a line break and becomes a
        // space instead of being refused.
        ligne("séparateur de lignes") << "de\u2028Pau" << "Gave de Pau";
        // A CR LF pair counts as one break, so two pairs give two spaces, not four and not one.
        ligne("deux CR LF") << "de\r\n\r\nPau" << "Gave de  Pau";
        ligne("CR LF au bout") << "de Pau\r\n" << "Gave de Pau ";
    }
}

void TestRefusEtAcces::sautDeLigneDansUneLigne()
{
    QFETCH(QString, maniere);
    QFETCH(QString, ajout);
    QFETCH(QString, apres);

    TBanc banc;
    banc.Demarrer();
    OuvrirCarnet();
    Form2->Telephone->Remplacer(QStringLiteral("Gave "));
    Entrer(Form2->Telephone, maniere, ajout);
    QCOMPARE(Form2->Telephone->Texte(), apres);
    // The text handed to the logbook and the text the edit shows must be the same, with the break
    // already replaced in both.
    QCOMPARE(Form2->Telephone->text(), apres);

    Cliquer(Form2->Quitter);
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheBrute({"", "", "", TexteAnsi::VersOctets(apres), ""}));
}

void TestRefusEtAcces::positionLueApresChaqueMouvement()
{
    TBanc banc;
    // Three records are in the file before the program starts, so the positions below are counted
    // from three.
    banc.EcrireCarnet(FicheBrute({"1er mai", "", "", "", ""}) + FicheBrute({"2 mai", "", "", "", ""})
                      + FicheBrute({"3 mai", "", "", "", ""}));
    banc.Demarrer();
    OuvrirCarnet();
    QCOMPARE(Description(Form2), QStringLiteral("Fiche 1 sur 3"));

    // The order matters, as each click starts from where the last one ended. Going past the third
    // record opens a fourth, and the total stays at four on the way back although nothing was
    // typed in it. The buttons are read here, once the windows exist.
    const std::pair<QPushButton *, QString> mouvements[] = {
        {Form2->Suivant, QStringLiteral("Fiche 2 sur 3")},
        {Form2->Dernier, QStringLiteral("Fiche 3 sur 3")},
        {Form2->Suivant, QStringLiteral("Nouvelle fiche, 4 sur 4")},
        {Form2->Precedent, QStringLiteral("Fiche 3 sur 4")},
        {Form2->Premier, QStringLiteral("Fiche 1 sur 4")},
    };
    for (const auto &[bouton, position] : mouvements) {
        Cliquer(bouton);
        QCOMPARE(Description(Form2), position);
    }
    // Back from the welcome window, the logbook says where it is again.
    Cliquer(Form2->Quitter);
    OuvrirCarnet();
    // The total is still four after closing and opening again, so the record left empty still
    // counts.
    QCOMPARE(Description(Form2), QStringLiteral("Fiche 1 sur 4"));
}

void TestRefusEtAcces::rolesDesFenetres_data()
{
    QTest::addColumn<QString>("fenetre");
    QTest::addColumn<int>("role");
    QTest::newRow("accueil") << "Form1" << int(QAccessible::Window);
    QTest::newRow("carnet") << "Form2" << int(QAccessible::Window);
    QTest::newRow("à propos") << "Form3" << int(QAccessible::Dialog);
}

// The windows are examined without being opened: the roles and names must be right as soon as the
// program has started.
void TestRefusEtAcces::rolesDesFenetres()
{
    QFETCH(QString, fenetre);
    QFETCH(int, role);

    TBanc banc;
    banc.Demarrer();
    TFenetre *f = Fenetre(fenetre);
    QVERIFY(f != nullptr);
    QAccessibleInterface *interface = Accessible(f);
    QCOMPARE(int(interface->role()), role);
    QCOMPARE(interface->text(QAccessible::Name), f->windowTitle());
    // Its controls are still reached through it.
    QVERIFY(interface->childCount() >= 3);
    // Goes down to a child and back up: the child's parent must be the window itself, or a screen
    // reader could enter the window and lose its way out.
    QCOMPARE(interface->child(0)->parent()->object(), f);
}

// The quit buttons of the welcome and logbook windows must be told apart by their descriptions, so
// being filled in is not enough for those two. The button of Form3 only has to have one.
void TestRefusEtAcces::boutonsQuitterDecrits()
{
    TBanc banc;
    banc.Demarrer();
    const QString accueil = Description(Form1->Button3);
    const QString carnet = Description(Form2->Quitter);
    QVERIFY(!accueil.isEmpty());
    QVERIFY(!carnet.isEmpty());
    QVERIFY(accueil != carnet);
    QVERIFY(!Description(Form3->Button1).isEmpty());
}

GRAVOLIN_TESTS_FENETRES(TestRefusEtAcces)

#include "TestRefusEtAcces.moc"
