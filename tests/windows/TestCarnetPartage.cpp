// The logbook shared with the rest of the machine: another copy of the
// program that holds it, another program that replaces it while it is open,
// a disk that fills up under it. Nothing of the other side is overwritten
// behind the user's back, and nothing typed is lost.

#include "Banc.h"
#include "FinsDuCarnet.h"
#include "PremierPlan.h"
#include "SauvegardesCarnet.h"
#include "SupportDisqueMemoire.h"
#include "SupportOctets.h"
#include "SupportRoot.h"
#include "Unit1.h"
#include "Unit2.h"
#include "VerrouCarnet.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray Fiche1 = FicheBrute({"1er mai", "", "Une truite", "Gave", "Beau"});
const QByteArray FicheAutre = FicheBrute({"3 mai", "", "Sortie du jour", "Lac", "Pluie"});
const QByteArray Fiche1Modifiee = FicheBrute({"1er mai au soir", "", "Une truite", "Gave", "Beau"});
const QString TexteModifie = QStringLiteral("Le carnet a été modifié par un autre programme depuis son ouverture.");

void OuvrirCarnet()
{
    Cliquer(Form1->Button1);
    QVERIFY(QTest::qWaitForWindowActive(Form2));
}

void Modifier()
{
    Cliquer(Form2->Nom);
    Taper(Form2->Nom, QStringLiteral(" au soir"));
}

// The logbook open and edited, while another program replaces it as a sync
// client or a restore does: the new version written beside, then renamed
// over the logbook.
void ModifierPendantUnRemplacement(TBanc &banc)
{
    banc.EcrireCarnet(Fiche1);
    banc.Demarrer();
    OuvrirCarnet();
    Modifier();
    const QString carnet = banc.CheminCarnet();
    const QString aCote = carnet + QStringLiteral(".sync");
    EcrireOctets(aCote, FicheAutre);
    QVERIFY(std::rename(QFile::encodeName(aCote).constData(), QFile::encodeName(carnet).constData()) == 0);
}

QList<QByteArray> Sauvegardes(const QString &carnet)
{
    const QDir dossier(SauvegardesCarnet::Dossier(carnet));
    QList<QByteArray> contenus;
    for (const QString &nom : dossier.entryList(QDir::Files))
        contenus << LireOctets(dossier.filePath(nom));
    return contenus;
}

}

class TestCarnetPartage : public QObject {
    Q_OBJECT

private slots:
    void carnetRemplaceParUnAutre_data();
    void carnetRemplaceParUnAutre();
    void finSansUtilisateurNeRemplacePas_data();
    void finSansUtilisateurNeRemplacePas();
    void quitterPendantSaQuestion();
    void deuxiemeCopieResteALAccueil();
    void tenuParLaCommande();
    void commandeParUnAutreChemin();
    void premierPlanALaDemande();
    void premierPlanProtocole();
    void disquePlein();
    void copieDUneAutreExecution_data();
    void copieDUneAutreExecution();
    void chaqueCopieProposee();
};

const QStringList BoutonsModifie{QStringLiteral("&Enregistrer ma version"), QStringLiteral("Quitter &sans enregistrer"),
                                 QStringLiteral("&Annuler")};

void TestCarnetPartage::carnetRemplaceParUnAutre_data()
{
    QTest::addColumn<int>("reponse");
    QTest::addColumn<bool>("parLeCadre");
    QTest::newRow("« Enregistrer ma version »") << 0 << false;
    QTest::newRow("« Quitter sans enregistrer »") << 1 << false;
    QTest::newRow("« Annuler »") << 2 << false;
    QTest::newRow("Échap") << int(TBoitesSimulees::Echap) << false;
    QTest::newRow("cadre, « Enregistrer ma version »") << 0 << true;
    QTest::newRow("cadre, « Quitter sans enregistrer »") << 1 << true;
    QTest::newRow("cadre, « Annuler »") << 2 << true;
}

void TestCarnetPartage::carnetRemplaceParUnAutre()
{
    QFETCH(int, reponse);
    QFETCH(bool, parLeCadre);
    TBanc banc;
    ModifierPendantUnRemplacement(banc);
    const auto quitter = [parLeCadre] {
        if (parLeCadre)
            Form2->close();
        else
            Cliquer(Form2->Quitter);
    };

    banc.Repondre(reponse);
    quitter();
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &question = banc.Boites().front();
    QCOMPARE(question.Icone, QMessageBox::Question);
    // What replaces what, and where the other version goes.
    QVERIFY2(question.Texte.startsWith(TexteModifie + QStringLiteral("\n\n")), qPrintable(question.Texte));
    QVERIFY2(question.Texte.contains(QStringLiteral("remplace la version de l'autre programme par la vôtre")),
             qPrintable(question.Texte));
    QVERIFY2(question.Texte.contains(QStringLiteral("sauvegardes")), qPrintable(question.Texte));
    QCOMPARE(question.Boutons, BoutonsModifie);
    QCOMPARE(question.Defaut, 2);

    switch (reponse) {
    case 0:
        QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
        QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1Modifiee);
        QCOMPARE(Sauvegardes(banc.CheminCarnet()), QList<QByteArray>{FicheAutre});
        QVERIFY(banc.CopiesSecours().isEmpty());
        return;
    case 1: {
        // The other version stays; mine is a copy, offered at the next
        // opening with both counts, and saving it asks again.
        QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
        QCOMPARE(LireOctets(banc.CheminCarnet()), FicheAutre);
        QVERIFY(Sauvegardes(banc.CheminCarnet()).isEmpty());
        QCOMPARE(banc.CopiesSecours().size(), 1);
        QCOMPARE(LireOctets(banc.CopiesSecours().front()), Fiche1Modifiee);
        banc.Repondre(0); // « Reprendre cette copie »
        banc.Repondre(0); // « Enregistrer ma version »
        OuvrirCarnet();
        QCOMPARE(banc.Boites().size(), 2);
        QVERIFY2(banc.Boites()[1].Texte.contains(QStringLiteral("Le carnet a changé depuis\u00A0: il contient "
                                                                "maintenant 1\u00A0fiche")),
                 qPrintable(banc.Boites()[1].Texte));
        QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai au soir"));
        quitter();
        QCOMPARE(banc.Boites().size(), 3);
        QCOMPARE(banc.Boites()[2].Boutons, BoutonsModifie);
        QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
        QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1Modifiee);
        QCOMPARE(Sauvegardes(banc.CheminCarnet()), QList<QByteArray>{FicheAutre});
        QVERIFY(banc.CopiesSecours().isEmpty());
        return;
    }
    default:
        break;
    }
    // The other version stays, and so does what was typed, to decide later;
    // asking again always has a way out.
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheAutre);
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai au soir"));
    QVERIFY(Sauvegardes(banc.CheminCarnet()).isEmpty());
    QVERIFY(banc.CopiesSecours().isEmpty());
    banc.Repondre(1);
    quitter();
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QCOMPARE(banc.CopiesSecours().size(), 1);
}

void TestCarnetPartage::finSansUtilisateurNeRemplacePas_data()
{
    QTest::addColumn<QString>("fin");
    // quit(): the session manager's "die" asks the windows to close; the
    // logbook's close must ask nothing.
    QTest::newRow("fin demandée (quit)") << "quit";
    QTest::newRow("fin imposée (exit)") << "exit";
    QTest::newRow("signal SIGTERM") << "SIGTERM";
}

void TestCarnetPartage::finSansUtilisateurNeRemplacePas()
{
    QFETCH(QString, fin);
    TBanc banc;
    ModifierPendantUnRemplacement(banc);

    const int code = FinirLeProgramme(fin);
    QCOMPARE(code, 0);
    QVERIFY(banc.Boites().isEmpty());
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheAutre);
    QCOMPARE(banc.CopiesSecours().size(), 1);
    QCOMPARE(LireOctets(banc.CopiesSecours().front()), Fiche1Modifiee);
    QCOMPARE(LireOctets(banc.CopiesSecours().front()), OctetsDeLaTable());
}

void TestCarnetPartage::quitterPendantSaQuestion()
{
    TBanc banc;
    ModifierPendantUnRemplacement(banc);
    // The desktop session ends while the question is on screen: its own
    // answer would save and leave under the question still open.
    int departs = 0;
    connect(Form2, &TForm2::CarnetQuitte, this, [&departs] { ++departs; });
    bool quitteDedans = true;
    banc.AChaqueBoite = [&](const TBoiteVue &) {
        if (banc.Boites().size() == 1) {
            banc.Repondre(0); // « Enregistrer ma version », were it asked again
            quitteDedans = QuitterLeCarnet(*Form2, TModeDepart::AvecUtilisateur);
        }
    };
    banc.Repondre(2); // « Annuler »
    Cliquer(Form2->Quitter);
    QVERIFY(!quitteDedans);
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(departs, 0);
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheAutre);
    QVERIFY(Form2->Carnet().Verrou().EstPris());
    // Asked once more, it is the one question again.
    banc.AChaqueBoite = nullptr;
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(departs, 1);
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1Modifiee);
}

void TestCarnetPartage::deuxiemeCopieResteALAccueil()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    // Another copy of the program, a real process, holds the logbook.
    QProcess autre;
    autre.start(QStringLiteral(TIENT_VERROU), {banc.CheminCarnet()});
    QVERIFY(autre.waitForReadyRead(10000));
    QCOMPARE(autre.readLine().trimmed(), QByteArray("pris"));
    banc.Demarrer();

    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    // Not an error: what to do.
    QVERIFY2(banc.Boites()[0].Texte.startsWith(QStringLiteral("Le carnet est déjà ouvert dans un autre Gravolin")),
             qPrintable(banc.Boites()[0].Texte));
    QVERIFY2(banc.Boites()[0].Texte.contains(QStringLiteral("quittez-le d'abord dans l'autre Gravolin")),
             qPrintable(banc.Boites()[0].Texte));
    // Nothing shows that its window came forward (nobody answers, and no
    // window manager here): the box says where to look, and takes the focus.
    QVERIFY2(banc.Boites()[0].Texte.contains(QStringLiteral("Sa fenêtre est peut-être derrière les autres ou sur un "
                                                            "autre bureau\u00A0: cherchez-la dans la barre des tâches")),
             qPrintable(banc.Boites()[0].Texte));
    QVERIFY2(!banc.Boites()[0].Texte.contains(QStringLiteral("premier plan")), qPrintable(banc.Boites()[0].Texte));
    QVERIFY(!banc.Boites()[0].SansActiver);
    QCOMPARE(banc.Boites()[0].Icone, QMessageBox::Information);
    QCOMPARE(banc.Boites()[0].FenetresVisibles, QStringList{TitreAccueil});
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    // Nothing of the other copy touched: its lock, its file.
    QCOMPARE(autre.state(), QProcess::Running);
    QVERIFY(QFile::exists(TVerrouCarnet::CheminVerrou(banc.CheminCarnet())));
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);

    // Once the other copy has left, the logbook opens.
    autre.closeWriteChannel();
    QVERIFY(autre.waitForFinished(10000));
    OuvrirCarnet();
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
    QCOMPARE(banc.Boites().size(), 1);
    // Held by this one now, and given back on leaving.
    TVerrouCarnet verrou(banc.CheminCarnet());
    QVERIFY(QFile::exists(TVerrouCarnet::CheminVerrou(banc.CheminCarnet())));
    Cliquer(Form2->Quitter);
    QVERIFY(!QFile::exists(TVerrouCarnet::CheminVerrou(banc.CheminCarnet())));
    QCOMPARE(verrou.Prendre(), TVerrouCarnet::Pris);
}

void TestCarnetPartage::tenuParLaCommande()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    // gravolin-carnet waiting at its [o/N] question: no window to look for.
    // The lock names its holder by its executable.
    QTemporaryDir dossier;
    const QString executable = dossier.filePath(QStringLiteral("gravolin-carnet"));
    QVERIFY(QFile::copy(QStringLiteral(TIENT_VERROU), executable));
    QProcess commande;
    commande.start(executable, {banc.CheminCarnet()});
    QVERIFY(commande.waitForReadyRead(10000));
    QCOMPARE(commande.readLine().trimmed(), QByteArray("pris"));
    const QByteArray sonVerrou = LireOctets(TVerrouCarnet::CheminVerrou(banc.CheminCarnet()));
    banc.Demarrer();

    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &avis = banc.Boites().front();
    QCOMPARE(avis.Icone, QMessageBox::Information);
    QVERIFY(avis.OkSeul);
    QVERIFY2(avis.Texte.startsWith(QStringLiteral("Le carnet est ouvert par la commande gravolin-carnet")),
             qPrintable(avis.Texte));
    QVERIFY2(!avis.Texte.contains(QStringLiteral("barre des tâches")), qPrintable(avis.Texte));
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QCOMPARE(LireOctets(TVerrouCarnet::CheminVerrou(banc.CheminCarnet())), sonVerrou);
    commande.closeWriteChannel();
    QVERIFY(commande.waitForFinished(10000));
}

// The window's logbook is a link to a file elsewhere; gravolin-carnet,
// given the file's real path, finds it held and changes nothing until the
// window is left.
void TestCarnetPartage::commandeParUnAutreChemin()
{
    TBanc banc;
    QTemporaryDir ailleurs;
    const QString vrai = ailleurs.filePath(QStringLiteral("peche.adr"));
    EcrireOctets(vrai, Fiche1);
    QVERIFY(QDir().mkpath(QFileInfo(banc.CheminCarnet()).absolutePath()));
    QVERIFY(QFile::link(vrai, banc.CheminCarnet()));
    const QString ajout = ailleurs.filePath(QStringLiteral("ajout.csv"));
    EcrireOctets(ajout, "Date;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n17/06;;;Mer;\r\n");
    const auto importer = [&] {
        QProcess commande;
        commande.start(QStringLiteral(GRAVOLIN_CARNET), {QStringLiteral("importer"), ajout, QStringLiteral("--carnet"), vrai});
        commande.closeWriteChannel();
        [[maybe_unused]] const bool fini = commande.waitForFinished(30000);
        return std::pair{commande.exitCode(), QString::fromUtf8(commande.readAllStandardError())};
    };
    banc.Demarrer();
    OuvrirCarnet();
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));

    const auto [refus, pourquoi] = importer();
    QCOMPARE(refus, 1);
    QVERIFY2(pourquoi.contains(QStringLiteral("est ouvert dans Le Gravolin")), qPrintable(pourquoi));
    QCOMPARE(LireOctets(vrai), Fiche1);
    Cliquer(Form2->Quitter);
    QCOMPARE(importer().first, 0);
    QCOMPARE(LireOctets(vrai).size(), 2 * qsizetype(sizeof(TFiche)));
}

void TestCarnetPartage::premierPlanALaDemande()
{
    const QString carnet = QDir::temp().filePath(QStringLiteral("premier-plan-%1.adr").arg(QCoreApplication::applicationPid()));
    QWidget premier;
    TPremierPlan appel(premier);
    premier.show();
    QWidget autre;
    autre.show();
    QVERIFY(QTest::qWaitForWindowActive(&autre));
    // Nobody listens yet.
    QCOMPARE(TPremierPlan::Demander(carnet), TPremierPlan::TAppel::PasDeReponse);
    appel.Ecouter(carnet);
    QCOMPARE(TPremierPlan::Demander(carnet), TPremierPlan::TAppel::Appele);
    QTRY_VERIFY(premier.isActiveWindow());
    // Through a link to its folder, it is the same logbook that is asked for.
    const QString lien = QDir::temp().filePath(QStringLiteral("premier-plan-lien-%1").arg(QCoreApplication::applicationPid()));
    QVERIFY(QFile::link(QDir::tempPath(), lien));
    const auto retirerLien = qScopeGuard([&] { QFile::remove(lien); });
    QCOMPARE(TPremierPlan::Demander(lien + u'/' + QFileInfo(carnet).fileName()), TPremierPlan::TAppel::Appele);
    appel.Arreter();
    QCOMPARE(TPremierPlan::Demander(carnet), TPremierPlan::TAppel::PasDeReponse);

    // What a copy that crashed leaves: a socket file that nobody listens on.
    const QByteArray chemin = TPremierPlan::CheminSocket(carnet);
    const int abandonne = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::memcpy(adresse.sun_path, chemin.constData(), std::size_t(chemin.size()));
    QCOMPARE(::bind(abandonne, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse), 0);
    ::close(abandonne);
    QCOMPARE(TPremierPlan::Demander(carnet), TPremierPlan::TAppel::PasDeReponse);
    appel.Ecouter(carnet);
    QCOMPARE(TPremierPlan::Demander(carnet), TPremierPlan::TAppel::Appele);
    appel.Arreter();
    QVERIFY(!QFile::exists(QFile::decodeName(chemin)));
}

// What goes through the socket: an older copy's empty call still raises
// the window; garbage, a silent peer or an overlong line neither hang nor
// raise; a request is answered with a line (0: not on X11 here).
void TestCarnetPartage::premierPlanProtocole()
{
    std::uint32_t valeur = 0;
    QVERIFY(TPremierPlan::LireDemande(TPremierPlan::LigneDemande(4294967295u), valeur));
    QCOMPARE(valeur, 4294967295u);
    QVERIFY(TPremierPlan::LireDemande("premier-plan 2 17 plus tard\n", valeur));
    QCOMPARE(valeur, 17u);
    for (const QByteArray &mauvaise : {QByteArray("premier-plan 1 17"), QByteArray("premier-plan 1 4294967296\n"),
                                       QByteArray("premier-plan 0 17\n"), QByteArray("premier-plan 1 -1\n"),
                                       QByteArray("plan 1 17\n"), QByteArray("\n"), QByteArray()})
        QVERIFY2(!TPremierPlan::LireDemande(mauvaise, valeur), mauvaise.constData());
    QVERIFY(TPremierPlan::LireReponse("4194320\n", valeur));
    QCOMPARE(valeur, 4194320u);
    QVERIFY(!TPremierPlan::LireReponse("4194320", valeur));
    QVERIFY(!TPremierPlan::LireReponse("x\n", valeur));

    const QString carnet = QDir::temp().filePath(QStringLiteral("premier-plan-protocole-%1.adr").arg(QCoreApplication::applicationPid()));
    QWidget premier;
    TPremierPlan appel(premier);
    premier.show();
    QWidget autre;
    autre.show();
    QVERIFY(QTest::qWaitForWindowActive(&autre));
    appel.Ecouter(carnet);
    const QByteArray chemin = TPremierPlan::CheminSocket(carnet);
    const auto relier = [&chemin] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        std::memcpy(adresse.sun_path, chemin.constData(), std::size_t(chemin.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    const auto envoyer = [](int fd, const QByteArray &octets) {
        return ::send(fd, octets.constData(), std::size_t(octets.size()), MSG_NOSIGNAL) == octets.size();
    };

    // Garbage, an overlong line, and a peer that says nothing and stays:
    // nothing comes forward, and the copy keeps answering meanwhile.
    const int bruit = relier();
    QVERIFY(bruit >= 0);
    QVERIFY(envoyer(bruit, QByteArray("\x01\xff GET / HTTP/1.0\r\n\r\n")));
    const int long_ = relier();
    QVERIFY(long_ >= 0);
    QVERIFY(envoyer(long_, QByteArray(4096, 'x')));
    const int muet = relier();
    QVERIFY(muet >= 0);
    QTest::qWait(1500);
    QVERIFY(!premier.isActiveWindow());
    for (const int fd : {bruit, long_, muet}) {
        // Each was closed by the first copy, without an answer (a reset when
        // what it sent was left unread).
        char octet = 0;
        const ssize_t lu = ::recv(fd, &octet, 1, MSG_DONTWAIT);
        QVERIFY2(lu == 0 || (lu < 0 && errno != EAGAIN && errno != EWOULDBLOCK), qPrintable(QString::number(lu)));
        ::close(fd);
    }

    // A request, as a newer second copy sends it: one line back.
    const int demande = relier();
    QVERIFY(demande >= 0);
    QVERIFY(envoyer(demande, TPremierPlan::LigneDemande(0)));
    QByteArray reponse;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        char morceau[64];
        const ssize_t lu = ::recv(demande, morceau, sizeof morceau, MSG_DONTWAIT);
        if (lu > 0)
            reponse.append(morceau, qsizetype(lu));
        return reponse.endsWith('\n');
    }()), 5000);
    ::close(demande);
    QVERIFY(TPremierPlan::LireReponse(reponse, valeur));
    QTRY_VERIFY(premier.isActiveWindow());

    // An older second copy: a connection closed with nothing sent.
    autre.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&autre));
    const int ancien = relier();
    QVERIFY(ancien >= 0);
    ::close(ancien);
    QTRY_VERIFY(premier.isActiveWindow());
    appel.Arreter();
}

void TestCarnetPartage::disquePlein()
{
    GRAVOLIN_EXIGER_ROOT("mounts a small tmpfs disk");
    // Unmounted after the windows are gone.
    TDisqueMemoire disque(1 << 20);
    QVERIFY2(disque.EstMonte(), qPrintable(disque.Erreur()));
    TBanc banc;
    // The logbook on the small disk; the recovery copy goes to the bench's
    // state folder, elsewhere.
    qputenv("XDG_DATA_HOME", QFile::encodeName(disque.Chemin()));
    banc.EcrireCarnet(Fiche1);
    banc.Demarrer();
    OuvrirCarnet();
    disque.RemplirJusqua(0);
    Modifier();
    Cliquer(Form2->Suivant);
    Taper(Form2->Adresse, QStringLiteral("Deux perches"));
    const QByteArray attendu = Fiche1Modifiee + FicheBrute({"", "", "Deux perches", "", ""});

    // Escape: the window stays; « Réessayer », then « Revenir à
    // l'accueil ». Each question follows an error box (OK).
    for (int reponse : {0, TBoitesSimulees::Echap, 0, 0, 0, 1})
        banc.Repondre(reponse);
    Cliquer(Form2->Quitter);
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    Cliquer(Form2->Quitter);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});

    QCOMPARE(banc.Boites().size(), 6);
    for (int i : {0, 2, 4}) {
        QCOMPARE(banc.Boites()[i].Texte, QStringLiteral("Disk full."));
        QCOMPARE(banc.Boites()[i + 1].Icone, QMessageBox::Question);
        QVERIFY2(banc.Boites()[i + 1].Texte.startsWith(
                     QStringLiteral("Le carnet n'a pas pu être enregistré\u00A0: le disque est plein.")),
                 qPrintable(banc.Boites()[i + 1].Texte));
        QVERIFY2(banc.Boites()[i + 1].Texte.contains(QStringLiteral("Libérez de la place sur le disque")),
                 qPrintable(banc.Boites()[i + 1].Texte));
    }
    // Three attempts, one copy: the latest, the whole table.
    const QStringList copies = banc.CopiesSecours();
    QCOMPARE(copies.size(), 1);
    QCOMPARE(LireOctets(copies.front()), attendu);
    QVERIFY(banc.Boites()[5].Texte.contains(copies.front()));
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);
    disque.Liberer();
}

void TestCarnetPartage::copieDUneAutreExecution_data()
{
    // The line of the copy's companion that names its starting version.
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("offre"); // what the offer says of it, if anything
    QTest::addColumn<bool>("demandeEnQuittant");

    // XXH3-128 of Fiche1, as any run on any machine computes it.
    QTest::newRow("même version, autre exécution")
        << QByteArray("xxh3-128=5a10ef4cb6f22ee6e89c5df3558c64fd") << QString() << false;
    // An earlier Gravolin: a digest seeded for its run alone, then the size.
    const QByteArray hasard = QByteArray("0123456789abcdef0011223344556677");
    QTest::newRow("ancien condensat, même taille") << "condensat=" + hasard + "0005000000000000"
                                                   << QStringLiteral("ne dit pas de quelle version du carnet elle est partie") << true;
    QTest::newRow("ancien condensat, autre taille") << "condensat=" + hasard + "000a000000000000"
                                                    << QStringLiteral("Le carnet a changé depuis") << true;
    QTest::newRow("ancien condensat sans taille")
        << "condensat=" + hasard << QStringLiteral("ne dit pas de quelle version du carnet elle est partie") << true;
}

// A copy written by an earlier run: the same version is known as such, and
// one whose version cannot be told replaces nothing without asking.
void TestCarnetPartage::copieDUneAutreExecution()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, offre);
    QFETCH(bool, demandeEnQuittant);
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    QVERIFY(QDir().mkpath(banc.DossierSecours()));
    const QString copie = QDir(banc.DossierSecours()).filePath(QStringLiteral("peche-2026-12-15-120100.adr"));
    EcrireOctets(copie, Fiche1Modifiee);
    EcrireOctets(copie + QStringLiteral(".origine"),
                 "carnet=" + QFile::encodeName(banc.CheminCarnet()).toPercentEncoding("/") + '\n' + version + '\n');
    banc.Demarrer();

    banc.Repondre(0); // « Reprendre cette copie »
    OuvrirCarnet();
    QCOMPARE(banc.Boites().size(), 1);
    const QString &texte = banc.Boites()[0].Texte;
    if (offre.isEmpty()) {
        QVERIFY2(!texte.contains(QStringLiteral("a changé")) && !texte.contains(QStringLiteral("ancienne")),
                 qPrintable(texte));
    } else {
        QVERIFY2(texte.contains(offre), qPrintable(texte));
    }
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai au soir"));

    banc.Repondre(0); // « Enregistrer ma version », when asked
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), demandeEnQuittant ? 2 : 1);
    if (demandeEnQuittant)
        QCOMPARE(banc.Boites()[1].Boutons, BoutonsModifie);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1Modifiee);
    QVERIFY(banc.CopiesSecours().isEmpty());
}

// Two copies of two failed runs: each is offered, newest first; the one
// kept for later outlives the other taken back and saved.
void TestCarnetPartage::chaqueCopieProposee()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    QVERIFY(QDir().mkpath(banc.DossierSecours()));
    const QByteArray origine = "carnet=" + QFile::encodeName(banc.CheminCarnet()).toPercentEncoding("/")
        + "\nxxh3-128=5a10ef4cb6f22ee6e89c5df3558c64fd\n";
    QStringList copies; // newest first
    for (int n = 1; n <= 2; ++n) {
        const QString copie = QDir(banc.DossierSecours()).filePath(QStringLiteral("peche.adr.2026-12-0%1-120100.adr").arg(n));
        EcrireOctets(copie, n == 1 ? Fiche1Modifiee : FicheAutre);
        EcrireOctets(copie + QStringLiteral(".origine"), origine);
        QFile fichier(copie);
        QVERIFY(fichier.open(QIODevice::ReadWrite)
                && fichier.setFileTime(QDateTime(QDate(2026, 12, n), QTime(12, 1)), QFileDevice::FileModificationTime));
        copies.prepend(copie);
    }
    banc.Demarrer();

    banc.Repondre(1); // « Plus tard »
    banc.Repondre(0); // « Reprendre cette copie »
    OuvrirCarnet();
    QCOMPARE(banc.Boites().size(), 2);
    QVERIFY2(banc.Boites()[0].Texte.endsWith(copies[0]), qPrintable(banc.Boites()[0].Texte));
    QVERIFY2(banc.Boites()[1].Texte.endsWith(copies[1]), qPrintable(banc.Boites()[1].Texte));
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai au soir"));
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1Modifiee);
    QCOMPARE(banc.CopiesSecours(), QStringList{copies[0]});

    // Still offered at the next opening.
    OuvrirCarnet();
    QCOMPARE(banc.Boites().size(), 3);
    QVERIFY2(banc.Boites()[2].Texte.endsWith(copies[0]), qPrintable(banc.Boites()[2].Texte));
}

GRAVOLIN_TESTS_FENETRES(TestCarnetPartage)

#include "TestCarnetPartage.moc"
