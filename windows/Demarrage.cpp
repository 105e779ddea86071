#include "Demarrage.h"

#include "Accelerateurs.h"
#include "ApresPremierAffichage.h"
#include "BoiteMessage.h"
#include "CheminFichier.h"
#include "FinEcranPerdu.h"
#include "FinParSignal.h"
#include "FinSansUtilisateur.h"
#include "TexteAnsi.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QTranslator>

#include <algorithm>
#include <cstdio>

namespace {

// The windows that a lost display must not take down with the logbook:
// exit() runs its handlers with no object to call them on.
TFenetresProgramme *Ouverts = nullptr;

// A request to end the program from outside (the session manager's "die",
// QCoreApplication::quit()) would close each window in turn, and the
// logbook's close may ask a question that nobody will answer. The session
// had its say before: end the loop at once; what the program does at
// aboutToQuit keeps the logbook, with no box.
class TFinSansFermetures : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (objet != QCoreApplication::instance() || evenement->type() != QEvent::Quit)
            return false;
        QCoreApplication::exit(0);
        return true;
    }
};

}

TFenetresProgramme::TFenetresProgramme()
    : Form1_(std::make_unique<TForm1>()), Form2_(std::make_unique<TForm2>()), Form3_(std::make_unique<TForm3>())
{
    QObject::connect(Form1_.get(), &TForm1::CarnetDemande, Form2_.get(), [this] { OuvrirCarnet(); });
    QObject::connect(Form1_.get(), &TForm1::AProposDemande, Form3_.get(), [this] { MontrerAPropos(); });
    QObject::connect(Form1_.get(), &TForm1::FinDemandee, Form1_.get(), [] {
        // At once: nothing is saved.
        QCoreApplication::exit(0);
    });
    QObject::connect(Form2_.get(), &TForm2::CarnetQuitte, Form1_.get(), [this] { QuitterCarnet(); });
    QObject::connect(Form3_.get(), &TForm3::Ferme, Form1_.get(), [this] { RendreLaMain(); });

    // The desktop session is ending: save first. When the save fails and the
    // user is there to read why, the session's end is refused, once, so
    // that nothing typed is lost; else the recovery copy is written and the
    // session ends.
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QObject::connect(application, &QGuiApplication::commitDataRequest, Form2_.get(),
                     [this](QSessionManager &session) {
                         if (!SessionRefusee_ && session.allowsInteraction()) {
                             if (!EnregistrerAvantFin()) {
                                 SessionRefusee_ = true;
                                 session.cancel();
                             }
                             session.release();
                             return;
                         }
                         ConserverCarnetOuvert();
                     },
                     Qt::DirectConnection);
    // Any other way out of the event loop while the logbook is open: nobody
    // is there to answer a box.
    QObject::connect(application, &QCoreApplication::aboutToQuit, Form2_.get(), [this] {
        ConserverCarnetOuvert();
        ConserverSiEcranPerdu(nullptr);
        SignauxFinImmediate();
    });
    application->installEventFilter(new TFinSansFermetures(Form2_.get()));
    // A lost display ends the process from inside Qt, past aboutToQuit.
    Ouverts = this;
    ConserverSiEcranPerdu([] {
        if (Ouverts != nullptr)
            Ouverts->ConserverCarnetOuvert();
    });
}

// The members go in the reverse order: Form3, Form2, Form1.
TFenetresProgramme::~TFenetresProgramme()
{
    ConserverSiEcranPerdu(nullptr);
    Ouverts = nullptr;
}

void TFenetresProgramme::MontrerAccueil()
{
    Form1_->show();
}

bool TFenetresProgramme::EnregistrerAvantFin()
{
    return !Form2_->isVisible() || Form2_->EnregistrerAvantFin();
}

void TFenetresProgramme::ConserverCarnetOuvert()
{
    if (Form2_->isVisible())
        EnregistrerSansUtilisateur(Form2_->Table());
}

void TFenetresProgramme::OuvrirCarnet()
{
    // Nothing of the other copy is touched: not even a load.
    if (!Form2_->Reserver()) {
        MontrerErreur(Form1_.get(), QStringLiteral("Le carnet est déjà ouvert dans un autre Gravolin."));
        return;
    }
    Form2_->show();
    Form2_->activateWindow();
    // A load that fails is shown while the welcome window is still on screen.
    Form2_->Ouvrir();
    Form1_->hide();
    // Asked again after the hide: some platforms activate nothing when the
    // active window hides.
    Form2_->activateWindow();
}

void TFenetresProgramme::QuitterCarnet()
{
    Form1_->show();
    Form2_->hide();
    Form1_->activateWindow();
}

void TFenetresProgramme::MontrerAPropos()
{
    Form3_->show();
    Form3_->raise();
    Form3_->activateWindow();
}

void TFenetresProgramme::RendreLaMain()
{
    // Back to the window beside, as a window manager would; not all do.
    for (QWidget *fenetre : {static_cast<QWidget *>(Form2_.get()), static_cast<QWidget *>(Form1_.get())}) {
        if (fenetre->isVisible()) {
            fenetre->activateWindow();
            return;
        }
    }
}

bool EcranDisponible()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

bool InstallerTraductions(QCoreApplication &application)
{
    auto *traducteur = new QTranslator(&application);
    if (!traducteur->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducteur;
        return false;
    }
    QCoreApplication::installTranslator(traducteur);
    return true;
}

namespace {

// The icon at every size that packaging/hicolor draws, embedded so that
// title bars and task bars show it even where the desktop entry is not
// matched.
QIcon IconeProgramme()
{
    QIcon icone;
    const QDir dossier(QStringLiteral(":/gravolin"));
    for (const QString &fichier : dossier.entryList({QStringLiteral("icone-*.png")}))
        icone.addFile(dossier.filePath(fichier));
    return icone;
}

}

void PreparerAvantAffichage(QApplication &application)
{
    InstallerAccelerateurs();
    // Lets the desktop tie the running windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.gravolin"));
    QApplication::setQuitOnLastWindowClosed(false);
    TerminerSurSignal(application);
}

void PreparerApresAffichage(QApplication &application)
{
    InstallerTraductions(application);
    QApplication::setWindowIcon(IconeProgramme());
}

void PreparerApplication(QApplication &application)
{
    PreparerAvantAffichage(application);
    PreparerApresAffichage(application);
}

std::optional<int> RepondreAuxOptions(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Qt's own option texts in French too.
    InstallerTraductions(application);
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Le Gravolin, carnet de pêche : une fiche par sortie, avec la date, le taux d'alcool, "
                       "les résultats, le lieu et la météo.\nLe carnet : %1")
            .arg(QDir::toNativeSeparators(CheminFichier())));
    // Qt's French texts lack its help option's, so both are given here.
    const QCommandLineOption aide({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Afficher cette aide."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Afficher les informations de version."));
    options.addOptions({aide, version});
    // Unknown options are not refused here: QApplication takes its own.
    static_cast<void>(options.parse(QCoreApplication::arguments()));
    if (options.isSet(aide)) {
        std::fputs(options.helpText().toUtf8().constData(), stdout);
        return 0;
    }
    if (options.isSet(version)) {
        std::printf("Le Gravolin %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

int Lancer(QApplication &application, bool codageDisponible)
{
    if (!codageDisponible) {
        const QString message = QStringLiteral(
            "Le Gravolin ne peut pas démarrer : le codage windows-1252 du carnet manque à cette installation de Qt "
            "(construite sans ICU). Sans lui, chaque texte serait lu et enregistré vide.");
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        MontrerErreur(nullptr, message);
        return 1;
    }
    PreparerAvantAffichage(application);
    TFenetresProgramme fenetres;
    fenetres.MontrerAccueil();
    // Nothing on the welcome window needs them: it shows without waiting.
    ApresPremierAffichage([&application] { PreparerApresAffichage(application); });
    return QApplication::exec();
}

int Demarrer(int argc, char **argv)
{
    // Not the application's name: the window class (WM_CLASS), which the
    // desktop entry names, stays the executable's.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    // No option, no parser: it would load Qt's French texts for nothing.
    const bool options = std::any_of(argv + 1, argv + argc, [](const char *argument) { return argument[0] == '-'; });
    if (const std::optional<int> fin = options ? RepondreAuxOptions(argc, argv) : std::nullopt)
        return *fin;
    if (!EcranDisponible()) {
        std::fprintf(stderr,
                     "%s : pas d'écran graphique (DISPLAY et WAYLAND_DISPLAY sont vides). "
                     "Pour le lancer sans écran, utilisez Xvfb : xvfb-run %s\n",
                     argv[0], argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    return Lancer(application, TexteAnsi::CodageDisponible());
}
