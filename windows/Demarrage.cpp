#include "Demarrage.h"

#include "FinParSignal.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QTranslator>

#include <cstdio>

TFenetresProgramme::TFenetresProgramme()
{
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
}

TFenetresProgramme::~TFenetresProgramme()
{
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

bool EcranDisponible()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

bool InstallerTraductions(QApplication &application)
{
    auto *traducteur = new QTranslator(&application);
    if (!traducteur->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducteur;
        return false;
    }
    QApplication::installTranslator(traducteur);
    return true;
}

namespace {

bool CarnetOuvert()
{
    return Form2 != nullptr && Form2->isVisible();
}

}

void PreparerApplication(QApplication &application)
{
    InstallerTraductions(application);
    // Lets the desktop tie the running windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.gravolin"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop session is ending: save first, and keep the session from
    // ending when the save fails, so that nothing typed is lost.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [](QSessionManager &session) {
                         if (CarnetOuvert() && !Form2->EnregistrerAvantFin())
                             session.cancel();
                     },
                     Qt::DirectConnection);
    TerminerSurSignal(application);
    // Any other way out of the event loop while the logbook is open.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, [] {
        if (CarnetOuvert())
            Form2->EnregistrerAvantFin();
    });
}

int Demarrer(int argc, char **argv)
{
    if (!EcranDisponible()) {
        std::fprintf(stderr,
                     "%s : pas d'écran graphique (DISPLAY et WAYLAND_DISPLAY sont vides). "
                     "Pour le lancer sans écran, utilisez Xvfb : xvfb-run %s\n",
                     argv[0], argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    PreparerApplication(application);
    TFenetresProgramme fenetres;
    Form1->show();
    return QApplication::exec();
}
