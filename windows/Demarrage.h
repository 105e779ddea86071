#pragma once

class QApplication;

// The program's three windows, created in the order Form1, Form2, Form3 and
// destroyed, in the reverse order, with this object. Only shown and hidden
// in between.
class TFenetresProgramme {
public:
    TFenetresProgramme();
    ~TFenetresProgramme();
    TFenetresProgramme(const TFenetresProgramme &) = delete;
    TFenetresProgramme &operator=(const TFenetresProgramme &) = delete;
};

// True when Qt has somewhere to draw: an X or Wayland display, or a
// platform chosen through QT_QPA_PLATFORM.
bool EcranDisponible();

// Installs Qt's own French texts (the edits' menus, the standard buttons)
// when they are installed. Returns true when they were found.
bool InstallerTraductions(QApplication &application);

// What the program does around its windows: French texts, and an end that
// never drops the open logbook. The program ends only when asked to, never
// because its last window was hidden: one of the welcome and logbook
// windows is always on screen.
void PreparerApplication(QApplication &application);

// The whole program; main() only calls this.
int Demarrer(int argc, char **argv);
