#include "Demarrage.h"

#include "Accelerateurs.h"
#include "ApresPremierAffichage.h"
#include "BoiteMessage.h"
#include "CheminFichier.h"
#include "FinParSignal.h"
#include "FinsDuCarnet.h"
#include "OuvertureCarnet.h"
#include "TexteAnsi.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>
#include <cstdio>

TFenetresProgramme::TFenetresProgramme()
    : Form1_(std::make_unique<TForm1>())
{
    // The welcome window shows as soon as it exists: the two others, made
    // hidden after it, lay out their edits' text, which loads the fonts.
    // No event is handled before all three are there.
    Form1_->show();
    Form2_ = std::make_unique<TForm2>();
    Form3_ = std::make_unique<TForm3>();
    QObject::connect(Form1_.get(), &TForm1::CarnetDemande, Form2_.get(), [this] { OuvrirCarnet(); });
    QObject::connect(Form1_.get(), &TForm1::AProposDemande, Form3_.get(), [this] { MontrerAPropos(); });
    QObject::connect(Form2_.get(), &TForm2::CarnetQuitte, Form1_.get(), [this] { QuitterCarnet(); });
    QObject::connect(Form3_.get(), &TForm3::Ferme, Form1_.get(), [this] { RendreLaMain(); });
    // Every way out of the logbook and of the program.
    BrancherLesFins(*qobject_cast<QApplication *>(QCoreApplication::instance()), *Form1_, *Form2_);
}

// The members go in the reverse order: Form3, Form2, Form1.
TFenetresProgramme::~TFenetresProgramme()
{
    DebrancherLesFins();
}

void TFenetresProgramme::OuvrirCarnet()
{
    if (!ReserverLeCarnet(*Form1_, *Form2_))
        return;
    Form2_->show();
    Form2_->activateWindow();
    // What the load has to say is shown while the welcome window is still
    // on screen.
    if (!ChargerLeCarnet(*Form2_)) {
        Form2_->PremierPlan().Arreter();
        Form2_->Carnet().Fermer();
        Form2_->hide();
        Form1_->activateWindow();
        return;
    }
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
    ProtegerLesEntreesSorties();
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
        QStringLiteral("Le Gravolin, carnet de pêche\u00A0: une fiche par sortie, avec la date, le taux d'alcool, "
                       "les résultats, le lieu et la météo.\nLe carnet\u00A0: %1")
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
            "Le Gravolin ne peut pas démarrer\u00A0: le codage windows-1252 du carnet manque à cette installation de Qt "
            "(construite sans ICU). Sans lui, chaque texte serait lu et enregistré vide.");
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        MontrerErreur(nullptr, message);
        return 1;
    }
    PreparerAvantAffichage(application);
    TFenetresProgramme fenetres;
    // Nothing on the welcome window needs them: it shows without waiting.
    ApresPremierAffichage([&application] { PreparerApresAffichage(application); });
    return QApplication::exec();
}

int Demarrer(int argc, char **argv)
{
    // Before anything opens a file.
    ProtegerLesEntreesSorties();
    // Not the application's name: the window class (WM_CLASS), which the
    // desktop entry names, stays the executable's.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    // No option, no parser: it would load Qt's French texts for nothing.
    const bool options = std::any_of(argv + 1, argv + argc, [](const char *argument) { return argument[0] == '-'; });
    if (const std::optional<int> fin = options ? RepondreAuxOptions(argc, argv) : std::nullopt)
        return *fin;
    if (!EcranDisponible()) {
        std::fprintf(stderr,
                     "%s\u00A0: pas d'écran graphique (DISPLAY et WAYLAND_DISPLAY sont vides). "
                     "Pour le lancer sans écran, utilisez Xvfb\u00A0: xvfb-run %s\n",
                     argv[0], argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    return Lancer(application, TexteAnsi::CodageDisponible());
}
