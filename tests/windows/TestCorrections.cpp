// Where the windows keep what the user typed: no reload on coming back,
// closing the logbook saves it, ending the program saves it, and the
// fields take only what the file stores exactly.

#include "Banc.h"
#include "SupportOctets.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QWindow>


namespace {

// The five fields follow the order of Champs(): Nom, Prenom, Adresse, Telephone, EMail. Joining
// Fiche1 and Fiche2 gives a logbook of two entries.
const QByteArray Fiche1 = FicheBrute({"1er mai", "", "Une truite", "Gave", "Beau"});
const QByteArray Fiche2 = FicheBrute({"2 mai", "", "Rien", "Lac", "Vent"});

// Reads what the window shows, not what is stored. The memo is read through Texte(), which gives
// its line breaks as CR LF, so expected values must use CR LF too.
QStringList Champs()
{
    return {Form2->Nom->text(), Form2->Prenom->text(), Form2->Adresse->Texte(), Form2->Telephone->text(),
            Form2->EMail->text()};
}

// The welcome window, then the about window beside it, then the logbook:
// the about window stays open.
void OuvrirCarnetAvecAPropos()
{
    Cliquer(Form1->Button4);
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    Cliquer(Form1->Button1);
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    // The welcome window is absent from the list: opening the logbook hides it but leaves the
    // about window alone.
    QCOMPARE(FenetresVisibles(), (QStringList{TitreCarnet, TitreAPropos}));
}

void OuvrirCarnet()
{
    Cliquer(Form1->Button1);
    QVERIFY(QTest::qWaitForWindowActive(Form2));
}

// Types texte; "\n" is the Enter key.
void TaperLignes(QWidget *champ, const QString &texte)
{
    // Splitting puts one Enter between two parts: "\nUne ablette" gives an empty part, Enter, then
    // the words. A lone "\n" gives two empty parts and so exactly one Enter.
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        if (i > 0)
            Touche(Qt::Key_Return, QStringLiteral("\r"));
        Taper(champ, lignes[i]);
    }
}

}

// A test that needs an existing logbook writes it with EcrireCarnet before Demarrer. What the user
// typed can be in three places, and the tests tell them apart: the fields on screen, read by
// Champs(); the entries in memory, updated when a button moves to another entry; and the file,
// read byte for byte by LireOctets. Leaving the logbook or ending the program must bring the first
// two into the third.
class TestCorrections : public QObject {
    Q_OBJECT

private slots:
    void retourDeAProposGardeLesModifications_data();
    void retourDeAProposGardeLesModifications();
    void boutonDuCarnetPendantAProposAgitSurCeQuiEstVu();
    void quitterPendantAProposEnregistreCeQuiEstVu();
    void fermerLeCarnetCEstQuitter_data();
    void fermerLeCarnetCEstQuitter();
    void fermerLAccueilTermineLeProgramme();
    void finDuProgrammeEnregistreLeCarnetOuvert_data();
    void finDuProgrammeEnregistreLeCarnetOuvert();
    void finDuProgrammeCarnetFermeNeTouchePasAuFichier();
    void saisieRefuseeOuAcceptee_data();
    void saisieRefuseeOuAcceptee();
    void ceQuiEstMontreEstCeQuiEstEnregistre();
    void unFichierFaitAilleursRevientTelQuel();
};

void TestCorrections::retourDeAProposGardeLesModifications_data()
{
    QTest::addColumn<bool>("parLeCadre");
    QTest::newRow("OK !") << false;
    QTest::newRow("cadre de la fenêtre") << true;
}

// Leaves one change in memory and another on screen only, then goes to the about window and back.
// A reload at that moment would lose both, since the file has neither.
void TestCorrections::retourDeAProposGardeLesModifications()
{
    QFETCH(bool, parLeCadre);
    TBanc banc;
    banc.EcrireCarnet(Fiche1 + Fiche2);
    banc.Demarrer();
    OuvrirCarnetAvecAPropos();

    // Entry 1 changed and stored by ">", entry 2 changed and only shown.
    Cliquer(Form2->Nom);
    Taper(Form2->Nom, QStringLiteral(" au matin"));
    Cliquer(Form2->Suivant);
    Cliquer(Form2->Adresse);
    // The caret must stand after "Rien" for the typed words to be appended to it.
    AllerAuBout(Form2->Adresse);
    Taper(Form2->Adresse, QStringLiteral(" ni personne"));
    const QStringList vus{"2 mai", "", "Rien ni personne", "Lac", "Vent"};
    QCOMPARE(Champs(), vus);

    // To the about window, and back with "OK !" or its frame.
    Form3->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    if (parLeCadre)
        QVERIFY(Form3->windowHandle()->close());
    else
        Cliquer(Form3->Button1);
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QVERIFY(QTest::qWaitForWindowActive(Form2));

    // Nothing reloaded: the entry shown and the stored one are kept.
    QCOMPARE(Champs(), vus);
    // The move to the second entry must survive too, not only the text of the fields.
    QCOMPARE(Form2->Table().Courant(), 2);
    Cliquer(Form2->Premier);
    // Going back to the first entry shows the change stored by ">", which is not in the file yet.
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai au matin"));
    // Moving between entries updates memory only; the file keeps its first content until the
    // logbook is left or the program ends.
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1 + Fiche2);
    QVERIFY(banc.Boites().isEmpty());
}

void TestCorrections::boutonDuCarnetPendantAProposAgitSurCeQuiEstVu()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1 + Fiche2);
    banc.Demarrer();
    OuvrirCarnetAvecAPropos();
    Cliquer(Form2->Suivant);
    Cliquer(Form2->EMail);
    Taper(Form2->EMail, QStringLiteral(" fort"));

    Form3->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    // Straight onto "<" of the logbook: entry 2 as seen is stored first.
    Cliquer(Form2->Precedent);
    // Entry 1 must appear untouched: the change typed in entry 2 belongs to entry 2 alone.
    QCOMPARE(Champs(), (QStringList{"1er mai", "", "Une truite", "Gave", "Beau"}));
    Cliquer(Form2->Suivant);
    QCOMPARE(Form2->EMail->text(), QStringLiteral("Vent fort"));
    QCOMPARE(FenetresVisibles(), (QStringList{TitreCarnet, TitreAPropos}));
}

void TestCorrections::quitterPendantAProposEnregistreCeQuiEstVu()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1 + Fiche2);
    banc.Demarrer();
    OuvrirCarnetAvecAPropos();
    Cliquer(Form2->Telephone);
    Taper(Form2->Telephone, QStringLiteral(" d'Aas"));

    Form3->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    Cliquer(Form2->Quitter);
    // Leaving the logbook brings the welcome window back and does not close the about window.
    QCOMPARE(FenetresVisibles(), (QStringList{TitreAccueil, TitreAPropos}));
    // Only the field that was changed differs; entry 2, never shown, must be written back byte for
    // byte.
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheBrute({"1er mai", "", "Une truite", "Gave d'Aas", "Beau"}) + Fiche2);
    QVERIFY(banc.Boites().isEmpty());
}

void TestCorrections::fermerLeCarnetCEstQuitter_data()
{
    QTest::addColumn<bool>("parLeCadre");
    // The window manager's close (frame, Alt+F4, system menu, taskbar)
    // reaches the window as a close of its QWindow.
    QTest::newRow("cadre, Alt+F4, menu système") << true;
    QTest::newRow("QWidget::close") << false;
}

void TestCorrections::fermerLeCarnetCEstQuitter()
{
    QFETCH(bool, parLeCadre);
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    banc.Demarrer();
    OuvrirCarnet();
    Cliquer(Form2->Prenom);
    Taper(Form2->Prenom, QStringLiteral("Sobre"));

    // windowHandle() is null until the window has been created natively, so the logbook must have
    // been shown before this line. Both calls return whether the close was accepted.
    const bool ferme = parLeCadre ? Form2->windowHandle()->close() : Form2->close();
    QVERIFY(ferme);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // The file is read while the program still runs, so the save belongs to the close itself and
    // not to the end of the program.
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheBrute({"1er mai", "Sobre", "Une truite", "Gave", "Beau"}));
    QVERIFY(banc.Boites().isEmpty());

    // The logbook opens again as after "&Quitter".
    OuvrirCarnet();
    QCOMPARE(Form2->Prenom->text(), QStringLiteral("Sobre"));
}

void TestCorrections::fermerLAccueilTermineLeProgramme()
{
    TBanc banc;
    banc.Demarrer();
    Cliquer(Form1->Button4);
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    // Even with the about window open.
    QCOMPARE(BoucleJusquaFin([] { Form1->windowHandle()->close(); }), 0);
    // The logbook was never opened, so ending the program must not create its file.
    QVERIFY(!QFile::exists(banc.CheminCarnet()));
}

void TestCorrections::finDuProgrammeEnregistreLeCarnetOuvert_data()
{
    QTest::addColumn<QString>("fin");
    // quit(): what the session manager's "die" sends; no window is asked.
    QTest::newRow("fin demandée (quit)") << "quit";
    // exit(): the loop ends whatever the windows think.
    QTest::newRow("fin imposée (exit)") << "exit";
    // What a session or a service manager sends without asking.
    QTest::newRow("signal SIGTERM") << "SIGTERM";
    QTest::newRow("signal SIGHUP") << "SIGHUP";
}

// The added line is only on screen when the end comes: no button has stored it and the logbook is
// still open. Each way of ending must collect it from the fields and write the file.
void TestCorrections::finDuProgrammeEnregistreLeCarnetOuvert()
{
    QFETCH(QString, fin);
    TBanc banc;
    banc.EcrireCarnet(Fiche1 + Fiche2);
    banc.Demarrer();
    OuvrirCarnet();
    Cliquer(Form2->Suivant);
    Cliquer(Form2->Adresse);
    AllerAuBout(Form2->Adresse);
    TaperLignes(Form2->Adresse, QStringLiteral("\nUne ablette"));

    const int code = FinirLeProgramme(fin);
    // A signal must lead to an ordinary end with code 0, as quit() does.
    QCOMPARE(code, 0);
    // The Enter typed in the memo reaches the file as CR LF, after "Rien".
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1 + FicheBrute({"2 mai", "", "Rien\r\nUne ablette", "Lac", "Vent"}));
    QVERIFY(banc.Boites().isEmpty());
}

void TestCorrections::finDuProgrammeCarnetFermeNeTouchePasAuFichier()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    banc.Demarrer();
    QCOMPARE(BoucleJusquaFin([] { QCoreApplication::quit(); }), 0);
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);
}

// Each row sets the field to avant, adds ajout in the given maniere, and expects apres. Typed
// characters are judged one at a time, while pasted or dropped text is judged as a whole: too
// long, it is cut to what fits; with a character outside Windows-1252, none of it is taken.
void TestCorrections::saisieRefuseeOuAcceptee_data()
{
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("maniere");
    QTest::addColumn<QString>("avant");
    QTest::addColumn<QString>("ajout");
    QTest::addColumn<QString>("apres");

    const QString a253(253, QLatin1Char('a'));
    const QString a254(254, QLatin1Char('a'));
    const QString a255(255, QLatin1Char('a'));
    const QString x255(255, QLatin1Char('x'));
    const QString x256(256, QLatin1Char('x'));

    // Single-line edits: 255 bytes of Windows-1252.
    QTest::newRow("Date tapé jusqu'à 255") << "Nom" << "frappe" << a254 << "bc" << a254 + "b";
    QTest::newRow("Date collé 255") << "Nom" << "collage" << "" << x255 << x255;
    QTest::newRow("Date collé 256 coupé à 255") << "Nom" << "collage" << "" << x256 << x255;
    // 253 bytes are in place, so two of the three pasted characters fit.
    QTest::newRow("Date collé qui dépasse avec l'existant, coupé") << "Nom" << "collage" << a253 << "xyz" << a253 + "xy";
    QTest::newRow("Date tapé hors Windows-1252") << "Nom" << "frappe" << "Lac " << "\u0101" << "Lac ";
    // Both characters take one byte each in Windows-1252, although their code points are above
    // 0xFF.
    QTest::newRow("Date euro et œ") << "Nom" << "frappe" << "" << "\u20AC\u0153" << "\u20AC\u0153";
    // "Sortie " could be stored, but it is refused along with the rest of the paste.
    QTest::newRow("Date collé mêlé refusé") << "Nom" << "collage" << "" << "Sortie \u65E5\u672C" << "";
    QTest::newRow("Date déposé refusé") << "Nom" << "depot" << "" << "\u2192 ici" << "";
    QTest::newRow("Date déposé") << "Nom" << "depot" << "" << "Pêche" << "Pêche";
    QTest::newRow("Date méthode de saisie refusée") << "Nom" << "methode" << "x" << "\u0101" << "x";
    QTest::newRow("Date méthode de saisie") << "Nom" << "methode" << "x" << "é" << "xé";
    // The limit applies to the result: the selected 255 characters go away before "b" is counted.
    QTest::newRow("Date plein, tout remplacé") << "Nom" << "remplace" << a255 << "b" << "b";
    QTest::newRow("Taux collé 256 coupé") << "Prenom" << "collage" << "" << x256 << x255;
    // Unlike a paste, typing loses only the two letters that have no Windows-1252 byte.
    QTest::newRow("Lieu tapé hors Windows-1252") << "Telephone" << "frappe" << "" << "\u0141\u00F3d\u017A" << "\u00F3d";
    QTest::newRow("Météo collé 256 coupé") << "EMail" << "collage" << "" << x256 << x255;

    // The memo: every line break takes CR LF, two bytes.
    QTest::newRow("Résultats Entrée à 253") << "Adresse" << "frappe" << a253 << "\n" << a253 + "\r\n";
    // 254 + 2 makes 256, so the whole break is refused; half a CR LF must never be stored.
    QTest::newRow("Résultats Entrée à 254 refusée") << "Adresse" << "frappe" << a254 << "\n" << a254;
    QTest::newRow("Résultats tapé au-delà de 255") << "Adresse" << "frappe" << a254 << "bc" << a254 + "b";
    QTest::newRow("Résultats collé avec sauts") << "Adresse" << "collage" << "" << "un\r\ndeux\ntrois" << "un\r\ndeux\r\ntrois";
    // 251 + 1 + 2 + 1 makes exactly 255, with the pasted "\n" counted as the CR LF it becomes.
    QTest::newRow("Résultats collé juste 255") << "Adresse" << "collage" << QString(251, 'a') << "x\ny" << QString(251, 'a') + "x\r\ny";
    // 252 + 1 + 2 fills the 255 bytes, so the break is kept and "y" is dropped.
    QTest::newRow("Résultats collé 256 coupé après le saut") << "Adresse" << "collage" << QString(252, 'a') << "x\ny" << QString(252, 'a') + "x\r\n";
    QTest::newRow("Résultats collé hors Windows-1252") << "Adresse" << "collage" << "" << "poisson \U0001F41F" << "";
    QTest::newRow("Résultats déposé") << "Adresse" << "depot" << "" << "Truite" << "Truite";
    QTest::newRow("Résultats déposé 300 coupé") << "Adresse" << "depot" << "" << QString(300, 'z') << QString(255, 'z');
    QTest::newRow("Résultats méthode de saisie refusée") << "Adresse" << "methode" << "" << "\u0101" << "";
    QTest::newRow("Résultats méthode de saisie") << "Adresse" << "methode" << "" << "ç" << "ç";
    QTest::newRow("Résultats plein, tout remplacé") << "Adresse" << "remplace" << a253 + "\r\n" << "b" << "b";
}

void TestCorrections::saisieRefuseeOuAcceptee()
{
    QFETCH(QString, champ);
    QFETCH(QString, maniere);
    QFETCH(QString, avant);
    QFETCH(QString, ajout);
    QFETCH(QString, apres);

    TBanc banc;
    banc.Demarrer();
    OuvrirCarnet();
    QWidget *controle = Form2->findChild<QWidget *>(champ);
    // The edits and the memo are reached through the same TControleTexte interface. The cast gives
    // null for a control without it and also for a name that was not found, so one check covers
    // both.
    auto *texte = dynamic_cast<TControleTexte *>(controle);
    QVERIFY(texte != nullptr);
    texte->Remplacer(avant);
    // The caret goes to the end so that the addition follows avant, as the expected values assume.
    AllerAuBout(controle);

    if (maniere == QLatin1String("frappe")) {
        TaperLignes(controle, ajout);
    } else if (maniere == QLatin1String("remplace")) {
        // Ctrl+A selects everything, so the first typed character replaces the old text.
        Touche(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
        TaperLignes(controle, ajout);
    } else if (maniere == QLatin1String("collage")) {
        QGuiApplication::clipboard()->setText(ajout);
        Touche(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    } else if (maniere == QLatin1String("depot")) {
        QMimeData donnees;
        donnees.setText(ajout);
        Deposer(controle, donnees);
    } else {
        // "methode" is the value left for this branch, the text coming from an input method
        // instead of keys.
        SaisirParMethode(controle, ajout);
    }
    QCOMPARE(texte->Texte(), apres);
}

// Fills all five fields to the last byte and follows them through a store in memory, the save, and
// a new opening. A limit counted differently on screen and in the file would show as a cut or
// changed text.
void TestCorrections::ceQuiEstMontreEstCeQuiEstEnregistre()
{
    TBanc banc;
    banc.Demarrer();
    OuvrirCarnet();

    // Every field full: 255 bytes, the memo's line break counted as two.
    const QString date = QString(250, QLatin1Char('d')) + QStringLiteral("\u20AC\u0153\u00E9\u00FF\u00A0");
    // 120 + 133 letters and one break make 254 characters but 255 bytes.
    const QString memo = QString(120, QLatin1Char('r')) + QStringLiteral("\n") + QString(133, QLatin1Char('s'));
    const QStringList textes{date, QString(255, 'p'), memo, QString(255, 'l'), QString(255, 'm')};
    QWidget *const champs[] = {Form2->Nom, Form2->Prenom, Form2->Adresse, Form2->Telephone, Form2->EMail};
    for (int i = 0; i < 5; ++i) {
        Cliquer(champs[i]);
        // One character more than fits: refused.
        TaperLignes(champs[i], textes[i] + QStringLiteral("+"));
    }
    QStringList vus = textes;
    // The Enter was typed as "\n", but Champs() returns the break as CR LF.
    vus[2] = QString(memo).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    QCOMPARE(Champs(), vus);

    // "<<" stores and shows again: nothing was cut.
    Cliquer(Form2->Premier);
    QCOMPARE(Champs(), vus);
    Cliquer(Form2->Quitter);
    // The five last characters must become these bytes in this order; the final no-break space,
    // 0xA0, must not turn into an ordinary space.
    const QByteArray dateOctets = QByteArray(250, 'd') + "\x80\x9C\xE9\xFF\xA0";
    QCOMPARE(LireOctets(banc.CheminCarnet()),
             FicheBrute({dateOctets, QByteArray(255, 'p'), QByteArray(120, 'r') + "\r\n" + QByteArray(133, 's'),
                         QByteArray(255, 'l'), QByteArray(255, 'm')}));
    OuvrirCarnet();
    QCOMPARE(Champs(), vus);
    QVERIFY(banc.Boites().isEmpty());
}

void TestCorrections::unFichierFaitAilleursRevientTelQuel()
{
    // Bytes that a plain text control might drop or change: a zero byte,
    // control characters, the five bytes Windows-1252 leaves unassigned,
    // and every byte from 0x80 up.
    QByteArray hauts;
    // The counter is an int because an 8-bit one could not pass 0xFF to end the loop.
    for (int octet = 0x80; octet <= 0xFF; ++octet)
        hauts += static_cast<char>(octet);
    // QByteArrayLiteral keeps the full length of the literal, whereas a plain C string would stop
    // at the zero byte. The 128 high bytes are split into two fields of 64.
    const QByteArray fiche = FicheBrute({QByteArrayLiteral("avant\0apr\xE8s"), QByteArrayLiteral("\x01\x07\x1B\x7F\x81\x8D\x8F\x90\x9D"),
                                         QByteArrayLiteral("ligne\0un\r\nligne deux\r\n\r\n"), hauts.left(64), hauts.mid(64)},
                                        "reste");
    TBanc banc;
    banc.EcrireCarnet(fiche);
    banc.Demarrer();
    OuvrirCarnet();
    // The zero byte must appear as a character inside the text and not end it.
    QCOMPARE(Form2->Nom->Texte(), QStringLiteral("avant") + QChar(0) + QStringLiteral("apr\u00E8s"));

    // Stored by a move and by the save, then shown again by a new opening.
    Cliquer(Form2->Dernier);
    Cliquer(Form2->Quitter);
    QCOMPARE(LireOctets(banc.CheminCarnet()), fiche);
    OuvrirCarnet();
    Cliquer(Form2->Quitter);
    // The second round starts from the program's own output, so a change that appears only on
    // rewriting is caught as well.
    QCOMPARE(LireOctets(banc.CheminCarnet()), fiche);
    QVERIFY(banc.Boites().isEmpty());
}

GRAVOLIN_TESTS_FENETRES(TestCorrections)

#include "TestCorrections.moc"
