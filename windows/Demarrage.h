#pragma once

#include <memory>
#include <optional>

class QApplication;
class QCoreApplication;
class TForm1;
class TForm2;
class TForm3;

// The program's three windows, created in the order Form1, Form2, Form3 and
// destroyed, in the reverse order, with this object; the welcome window
// shown at once, the others only shown and hidden in between. The windows never reach into one another: each says what the
// user asked, and this object, which owns them, does it. Every way out of
// the logbook and of the program is in FinsDuCarnet.h.
class TFenetresProgramme {
public:
    TFenetresProgramme();
    ~TFenetresProgramme();
    TFenetresProgramme(const TFenetresProgramme &) = delete;
    TFenetresProgramme &operator=(const TFenetresProgramme &) = delete;

private:
    void OuvrirCarnet();
    void QuitterCarnet();
    void MontrerAPropos();
    void RendreLaMain();

    std::unique_ptr<TForm1> Form1_;
    std::unique_ptr<TForm2> Form2_;
    std::unique_ptr<TForm3> Form3_;
};

// True when Qt has somewhere to draw: an X or Wayland display, or a
// platform chosen through QT_QPA_PLATFORM.
bool EcranDisponible();

// Installs Qt's own French texts (the edits' menus, the standard buttons,
// the command line's help) when they are installed. Returns true when they
// were found.
bool InstallerTraductions(QCoreApplication &application);

// What the program sets up around its windows: French texts, the
// accelerators, the icon, and an end that never drops the open logbook. The
// program ends only when asked to, never because its last window was
// hidden: one of the welcome and logbook windows is always on screen.
void PreparerApplication(QApplication &application);
// The same in two steps: what must be in place before the first window
// shows (keys, signals), and what can wait until it has been painted
// (Qt's French texts, the icon).
void PreparerAvantAffichage(QApplication &application);
void PreparerApresAffichage(QApplication &application);

// "--help" and "--version", answered on standard output before anything
// needs a display. Returns the exit status when one of them was asked.
// Other arguments are left alone, as Qt's own (-platform...) are for the
// application.
std::optional<int> RepondreAuxOptions(int argc, char **argv);

// The program once its application object exists: refuses to start when
// the logbook's text codec is missing (every text would be read and
// written as nothing), else shows the windows and runs until the end.
// Returns the exit status.
int Lancer(QApplication &application, bool codageDisponible);

// The whole program; main() only calls this.
int Demarrer(int argc, char **argv);
