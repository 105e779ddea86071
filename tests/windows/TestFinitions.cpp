// What a desktop program is expected to have besides its designed windows:
// an icon, names a screen reader can say, a size that hides nothing, and
// Escape on the about window.

#include "Banc.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

QString Accessible(QWidget *controle, QAccessible::Text quoi)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(controle);
    return interface != nullptr ? interface->text(quoi) : QStringLiteral("(aucune interface)");
}

// The window of that name on screen and active, as the user brings it up.
TFenetre *Amener(const QString &nom)
{
    if (nom == QLatin1String("Form2"))
        Cliquer(Form1->Button1);
    else if (nom == QLatin1String("Form3"))
        Cliquer(Form1->Button4);
    TFenetre *fenetre = Fenetre(nom);
    return QTest::qWaitForWindowActive(fenetre) ? fenetre : nullptr;
}

}

class TestFinitions : public QObject {
    Q_OBJECT

private slots:
    void iconeEtTaille_data();
    void iconeEtTaille();
    void nomsAccessibles();
    void echapFermeAPropos_data();
    void echapFermeAPropos();
};

void TestFinitions::iconeEtTaille_data()
{
    QTest::addColumn<QString>("nom");
    QTest::newRow("accueil") << "Form1";
    QTest::newRow("carnet") << "Form2";
    QTest::newRow("à propos") << "Form3";
}

void TestFinitions::iconeEtTaille()
{
    QFETCH(QString, nom);
    TBanc banc;
    banc.Demarrer();
    TFenetre *fenetre = Amener(nom);
    QVERIFY(fenetre != nullptr);

    // The window system gets the icon drawn for the desktop, at each size.
    const QIcon icone = fenetre->windowHandle()->icon();
    for (const int cote : {16, 32, 48, 64, 128, 256}) {
        const QString fichier = QStringLiteral(":/gravolin/icone-%1x%1.png").arg(cote);
        const QImage attendue(fichier);
        QVERIFY2(!attendue.isNull(), qPrintable(fichier));
        const auto format = QImage::Format_ARGB32_Premultiplied;
        QCOMPARE(icone.pixmap(cote).toImage().convertToFormat(format), attendue.convertToFormat(format));
    }

    // The size: never smaller than designed (controls would be cut off);
    // larger, nothing is cut off either, and the windows without fields
    // keep their controls where they were drawn (the logbook window's
    // fields take the room: TestApparence).
    const QSize concue = fenetre->size();
    QCOMPARE(fenetre->minimumSize(), concue);
    QVERIFY(fenetre->maximumWidth() > concue.width() && fenetre->maximumHeight() > concue.height());
    fenetre->resize(concue / 2);
    QCOMPARE(fenetre->size(), concue);
    fenetre->windowHandle()->resize(concue / 2);
    QTRY_COMPARE(fenetre->size(), concue);
    QList<QRect> places;
    for (const QWidget *controle : fenetre->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(fenetre->rect().contains(controle->geometry()), qPrintable(controle->objectName()));
        places << controle->geometry();
    }
    fenetre->windowHandle()->resize(concue * 2);
    QTRY_COMPARE(fenetre->size(), concue * 2);
    QList<QRect> apres;
    for (const QWidget *controle : fenetre->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(fenetre->rect().contains(controle->geometry()), qPrintable(controle->objectName()));
        apres << controle->geometry();
    }
    if (nom != QLatin1String("Form2"))
        QCOMPARE(apres, places);
}

void TestFinitions::nomsAccessibles()
{
    TBanc banc;
    banc.Demarrer();
    QCOMPARE(Accessible(Form1->Button1, QAccessible::Description), QStringLiteral("Ouvrir le carnet"));
    QCOMPARE(Accessible(Form1->Button1, QAccessible::Name), QStringLiteral("Gravolin"));

    // The four moves: a name to hear and a tooltip to read.
    const std::pair<QPushButton *, QString> mouvements[] = {
        {Form2->Premier, QStringLiteral("Première fiche")},
        {Form2->Precedent, QStringLiteral("Fiche précédente")},
        {Form2->Suivant, QStringLiteral("Fiche suivante (une nouvelle après la dernière)")},
        {Form2->Dernier, QStringLiteral("Dernière fiche")}};
    for (const auto &[bouton, nom] : mouvements) {
        QCOMPARE(Accessible(bouton, QAccessible::Name), nom);
        QCOMPARE(bouton->toolTip(), nom);
    }

    // The fields by their labels, with no trailing space; the label itself
    // keeps its designed text.
    const std::pair<QWidget *, QString> champs[] = {
        {Form2->Nom, QStringLiteral("Date")},
        {Form2->Prenom, QStringLiteral("Taux d'alcool")},
        {Form2->Adresse, QStringLiteral("Résultats")},
        {Form2->Telephone, QStringLiteral("Lieu")},
        {Form2->EMail, QStringLiteral("Météo")}};
    for (const auto &[champ, nom] : champs)
        QCOMPARE(Accessible(champ, QAccessible::Name), nom);
    QCOMPARE(Form2->Label2->text(), QStringLiteral("Taux d'alcool "));
}

void TestFinitions::echapFermeAPropos_data()
{
    QTest::addColumn<bool>("carnetOuvert");
    QTest::newRow("à côté de l'accueil") << false;
    QTest::newRow("à côté du carnet") << true;
}

void TestFinitions::echapFermeAPropos()
{
    QFETCH(bool, carnetOuvert);
    TBanc banc;
    banc.Demarrer();
    Cliquer(Form1->Button4);
    if (carnetOuvert) {
        Cliquer(Form1->Button1);
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        Taper(Form2->Adresse, QStringLiteral("Deux perches"));
        Form3->activateWindow();
    }
    QVERIFY(QTest::qWaitForWindowActive(Form3));

    Touche(Qt::Key_Escape);
    QVERIFY(!Form3->isVisible());
    // As after "OK !": the focus goes back to the window beside it, unchanged.
    QWidget *voisine = carnetOuvert ? static_cast<QWidget *>(Form2) : static_cast<QWidget *>(Form1);
    QVERIFY(QTest::qWaitForWindowActive(voisine));
    if (carnetOuvert)
        QCOMPARE(Form2->Adresse->Texte(), QStringLiteral("Deux perches"));

    // And it comes back as before.
    if (!carnetOuvert) {
        Cliquer(Form1->Button4);
        QVERIFY(QTest::qWaitForWindowActive(Form3));
        QCOMPARE(QApplication::focusWidget(), Form3->Button1);
    }
    QVERIFY(banc.Boites().isEmpty());
}

GRAVOLIN_TESTS_FENETRES(TestFinitions)

#include "TestFinitions.moc"
