/*
 * Gives each window test a data folder of its own, then drives the real windows with synthesized
 * Qt events. A TBanc points the XDG folders at its temporary directory, takes over the message
 * boxes unless told otherwise and, in Demarrer(), builds the windows; a logbook has to be written
 * before that. The free functions look windows up by object name at each call, so they reach them
 * only while the windows exist. The launchers prepare the process itself: environment first, then
 * QApplication, then the tests.
 */
#include "Banc.h"

#include "CheminFichier.h"
#include "FinParSignal.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"
#include "TFenetre.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <grp.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

TBanc::TBanc(TBoites boites)
{
    if (!Donnees_.isValid())
        throw std::runtime_error("no temporary data folder");
    // Read by CheminFichier(), each time a logbook window is built.
    qputenv("XDG_DATA_HOME", QFile::encodeName(Donnees_.path()));
    // Recovery copies stay in the bench too, never in the real home.
    qputenv("XDG_STATE_HOME", QFile::encodeName(Donnees_.filePath(QStringLiteral("etat"))));
    // With real boxes Simulees_ stays empty, so Repondre() and ReponsesEnAttente(), which
    // dereference it, are for simulated benches only.
    if (boites == TBoites::Vraies)
        return;
    Simulees_.emplace();
    Simulees_->AChaqueBoite = [this](const TBoiteDemandee &demandee) {
        TBoiteVue vue;
        // Assigns just the base part, the request itself; the two fields that TBoiteVue adds are
        // filled in below.
        static_cast<TBoiteDemandee &>(vue) = demandee;
        vue.OkSeul = demandee.Standards == QMessageBox::Ok && demandee.Boutons.size() == 1;
        vue.FenetresVisibles = FenetresVisibles();
        // Recorded before the test's callback runs, so the callback already finds this box last in
        // Boites().
        Boites_ << vue;
        if (AChaqueBoite)
            AChaqueBoite(vue);
    };
}

TBanc::~TBanc()
{
    // The windows go while the simulated boxes, the record and the data folder they may use still
    // exist.
    Fenetres_.reset();
}

QString TBanc::CheminCarnet() const
{
    return CheminFichier();
}

void TBanc::EcrireCarnet(const QByteArray &octets) const
{
    QDir().mkpath(QFileInfo(CheminCarnet()).absolutePath());
    EcrireOctets(CheminCarnet(), octets);
}

void TBanc::Demarrer()
{
    Fenetres_ = std::make_unique<TFenetresProgramme>();
    if (!QTest::qWaitForWindowActive(Form1))
        throw std::runtime_error("the welcome window never became active");
}

QString TBanc::DossierSecours() const
{
    // Has to stay in step with the XDG_STATE_HOME value set in the constructor.
    return Donnees_.filePath(QStringLiteral("etat/gravolin/secours"));
}

QStringList TBanc::CopiesSecours() const
{
    const QDir dossier(DossierSecours());
    QStringList copies;
    // Sorted by name for a stable order; a folder that does not exist yet gives an empty list.
    for (const QString &nom : dossier.entryList({QStringLiteral("*.adr")}, QDir::Files, QDir::Name))
        copies << dossier.filePath(nom);
    return copies;
}

QByteArray OctetsDeLaTable()
{
    const TTableFiches &table = Form2->Table();
    QByteArray octets;
    // Entries are numbered from 1 to NbFiches() inclusive, and each is copied as its raw bytes in
    // memory.
    for (std::int32_t i = 1; i <= table.NbFiches(); ++i)
        octets.append(reinterpret_cast<const char *>(&table.Fiche(i)), sizeof(TFiche));
    return octets;
}

TFenetre *Fenetre(const QString &nom)
{
    for (QWidget *fenetre : QApplication::topLevelWidgets()) {
        if (fenetre->objectName() == nom)
            return qobject_cast<TFenetre *>(fenetre);
    }
    return nullptr;
}

QStringList FenetresVisibles()
{
    QStringList titres;
    for (QWidget *fenetre : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2), static_cast<QWidget *>(Form3)}) {
        if (fenetre != nullptr && fenetre->isVisible())
            titres << fenetre->windowTitle();
    }
    return titres;
}

void Taper(QWidget *controle, const QString &texte)
{
    for (const QChar c : texte) {
        // Only ASCII characters get a key code; "é" (U+00E9) goes out as Key_unknown, and the
        // event's text carries the character.
        const Qt::Key touche = c.unicode() < 0x80 ? QTest::asciiToKey(static_cast<char>(c.unicode())) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, controle, touche, QString(c), Qt::NoModifier);
    }
}

void Touche(Qt::Key touche, const QString &texte, Qt::KeyboardModifiers modificateurs)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == nullptr)
        throw std::runtime_error("no widget has the focus");
    QTest::sendKeyEvent(QTest::Click, focus, touche, texte, modificateurs);
}

void Cliquer(QWidget *controle)
{
    QTest::mouseClick(controle, Qt::LeftButton);
}

void AllerAuBout(QWidget *champ)
{
    champ->setFocus();
    // Anything but a TMemo has to be a QLineEdit, as the second cast is used unchecked; end(false)
    // moves the cursor without selecting.
    if (auto *memo = qobject_cast<TMemo *>(champ))
        memo->moveCursor(QTextCursor::End);
    else
        qobject_cast<QLineEdit *>(champ)->end(false);
}

void Deposer(QWidget *champ, const QMimeData &donnees)
{
    QWidget *cible = champ;
    // A scrolling text area takes its drops on the viewport, not on the outer widget.
    if (auto *memo = qobject_cast<TMemo *>(champ))
        cible = memo->viewport();
    // Four pixels inside the bottom-right corner, beyond a short text, so the drop falls at its
    // end: a 353 by 21 field gives (349, 17).
    const QPoint point(cible->width() - 4, cible->height() - 4);
    QDragEnterEvent entree(point, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cible, &entree);
    QDragMoveEvent mouvement(point, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cible, &mouvement);
    QDropEvent depot(QPointF(point), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cible, &depot);
}

void SaisirParMethode(QWidget *champ, const QString &texte)
{
    QInputMethodEvent composition(texte, {});
    QApplication::sendEvent(champ, &composition);
    // Its composition text is empty, which clears the one shown before, so the committed text is
    // not doubled.
    QInputMethodEvent validation;
    validation.setCommitString(texte);
    QApplication::sendEvent(champ, &validation);
}

int BoucleJusquaFin(const std::function<void()> &action)
{
    QTimer secours;
    // Ends a loop that nothing else has ended after 5 seconds; being local, the timer cannot fire
    // into a later loop.
    secours.setSingleShot(true);
    QObject::connect(&secours, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    secours.start(5000);
    // Queued to run inside exec(), since a quit() or exit() made before the loop starts would have
    // no effect.
    QTimer::singleShot(0, action);
    return QCoreApplication::exec();
}

int FinirLeProgramme(const QString &fin)
{
    return BoucleJusquaFin([fin] {
        if (fin == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else if (fin == QLatin1String("exit")) {
            QCoreApplication::exit(0);
        } else {
            // Every end of the loop leaves these signals to end the process
            // at once; a test runs the loop again, as the program never does.
            TerminerSurSignal(*QCoreApplication::instance());
            // Any value other than the three named ones raises SIGHUP.
            std::raise(fin == QLatin1String("SIGTERM") ? SIGTERM : SIGHUP);
        }
    });
}

int LancerTests(int argc, char **argv, const std::function<std::unique_ptr<QObject>()> &creerTests)
{
    QTemporaryDir donnees;
    if (!donnees.isValid())
        return 2;
    qputenv("XDG_DATA_HOME", QFile::encodeName(donnees.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(donnees.path()));
    QApplication application(argc, argv);
    PreparerApplication(application);
    // Built by a factory because the test object may need QApplication; declared after it, the
    // object is also destroyed before it.
    const std::unique_ptr<QObject> tests = creerTests();
    // Qt Test's crash handler would take SIGTERM and SIGHUP from the
    // program, which ends on them as a desktop program should.
    QStringList arguments = QCoreApplication::arguments();
    arguments << QStringLiteral("-nocrashhandler");
    return QTest::qExec(tests.get(), arguments);
}

int LancerTestsSansPrivileges(int argc, char **argv, const std::function<std::unique_ptr<QObject>()> &creerTests)
{
    if (!EstRoot())
        return LancerTests(argc, argv, creerTests);
    // Output still buffered would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t enfant = ::fork();
    if (enfant < 0) {
        std::perror("fork");
        return 2;
    }
    if (enfant == 0) {
        const gid_t groupe = IdSansPrivileges;
        // The order matters: once setuid() has given up root, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(groupe) != 0 || ::setuid(IdSansPrivileges) != 0) {
            std::perror("cannot drop privileges");
            return 2;
        }
        // A process that changed user cannot be traced; LeakSanitizer must.
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        // Created after the change of user, so that the unprivileged user owns its home.
        QTemporaryDir maison;
        if (!maison.isValid())
            return 2;
        qputenv("HOME", QFile::encodeName(maison.path()));
        return LancerTests(argc, argv, creerTests);
    }
    int etat = 0;
    // A signal can interrupt the wait, which is then simply resumed.
    while (::waitpid(enfant, &etat, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(etat)) {
        std::fprintf(stderr, "unprivileged tests killed by signal %d\n", WTERMSIG(etat));
        // Follows the shell convention: a child killed by SIGABRT (6) gives 134.
        return 128 + WTERMSIG(etat);
    }
    return WEXITSTATUS(etat);
}

QAccessibleInterface *Accessible(QObject *objet)
{
    // Qt keeps ownership of the interface, so callers must not delete it.
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(objet);
    if (interface == nullptr)
        throw std::runtime_error("no accessible interface");
    return interface;
}

QAccessibleEditableTextInterface *TexteModifiable(QWidget *champ)
{
    QAccessibleEditableTextInterface *modifiable = Accessible(champ)->editableTextInterface();
    if (modifiable == nullptr)
        throw std::runtime_error("no editable text interface");
    return modifiable;
}
