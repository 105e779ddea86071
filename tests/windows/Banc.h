#pragma once

#include "BoiteMessage.h"
#include "Demarrage.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QAccessible>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QWidget;
class TFenetre;

// What a box showed, the answer it got, and which windows were on screen
// behind it.
struct TBoiteVue : TBoiteDemandee {
    bool OkSeul = false; // its one button is the standard OK
    QStringList FenetresVisibles;
};

// The program as a user finds it when starting it: its three windows, the
// welcome window on screen and active, and a data folder of its own, empty
// unless a test puts a logbook there before Demarrer(). No box is shown:
// each is recorded and answered with the answer given in advance by
// Repondre(), or else OK for an error and the default for a question;
// with TBoites::Vraies, the boxes are the real ones, for the test to answer
// as a user would.
enum class TBoites { Simulees, Vraies };

class TBanc : public QObject {
public:
    explicit TBanc(TBoites boites = TBoites::Simulees);
    ~TBanc() override;

    // The logbook file the windows will use.
    QString CheminCarnet() const;
    // Puts a logbook file in place before the program starts.
    void EcrireCarnet(const QByteArray &octets) const;
    // The folder where recovery copies go, under the bench's own state
    // folder, and the copies written there so far.
    QString DossierSecours() const;
    QStringList CopiesSecours() const;

    // Creates the windows and shows the welcome one.
    void Demarrer();

    // Every box asked since the start, in order.
    const QList<TBoiteVue> &Boites() const { return Boites_; }
    // The answer to the next box (a button's index, in the order given).
    void Repondre(int bouton) { Simulees_->Repondre(bouton); }
    // Called as each box is asked, while it would be on screen.
    std::function<void(const TBoiteVue &)> AChaqueBoite;
    // Answers given that no box has used yet.
    qsizetype ReponsesEnAttente() const { return Simulees_->ReponsesEnAttente(); }

private:
    QTemporaryDir Donnees_;
    std::optional<TBoitesSimulees> Simulees_;
    QList<TBoiteVue> Boites_;
    std::unique_ptr<TFenetresProgramme> Fenetres_;
};

// One of the program's windows by its name: "Form1", "Form2" or "Form3";
// nullptr when the program has none by that name.
TFenetre *Fenetre(const QString &nom);

// Form1, Form2 and Form3 in the tests, as the program's windows were once
// named: the window of that name while the program runs, looked up each
// time, so that no global pointer is needed in the program.
template <class TForme>
class TFenetreNommee {
public:
    explicit constexpr TFenetreNommee(const char *nom) : Nom_(nom) {}
    TForme *operator->() const { return Trouvee(); }
    operator TForme *() const { return Trouvee(); }

private:
    TForme *Trouvee() const { return qobject_cast<TForme *>(Fenetre(QLatin1String(Nom_))); }
    const char *Nom_;
};

inline constexpr TFenetreNommee<TForm1> Form1{"Form1"};
inline constexpr TFenetreNommee<TForm2> Form2{"Form2"};
inline constexpr TFenetreNommee<TForm3> Form3{"Form3"};

// The titles of the program's windows on screen, in the order Form1, Form2, Form3.
QStringList FenetresVisibles();

inline const QString TitreAccueil = QStringLiteral("Bienvenue dans Le Gravolin v1.0");
inline const QString TitreCarnet = QStringLiteral("Gravolin");
inline const QString TitreAPropos = QStringLiteral("A propos");

// Every entry of the logbook window's table, as the file would hold them.
QByteArray OctetsDeLaTable();

// Types texte into controle key by key, as a keyboard would, whatever
// characters it holds.
void Taper(QWidget *controle, const QString &texte);

// One key with the text it types, sent where the focus is.
void Touche(Qt::Key touche, const QString &texte = {}, Qt::KeyboardModifiers modificateurs = Qt::NoModifier);

// Clicks controle with the mouse.
void Cliquer(QWidget *controle);

// Gives champ (an edit or the memo) the focus, its cursor after its text.
void AllerAuBout(QWidget *champ);

// Drags donnees from elsewhere and drops them at the end of champ.
void Deposer(QWidget *champ, const QMimeData &donnees);

// An input method's text into champ: composed first, then committed.
void SaisirParMethode(QWidget *champ, const QString &texte);

// What a screen reader or dictation tool reaches of an object, and of a
// field's editable text; throws when Qt exposes none.
QAccessibleInterface *Accessible(QObject *objet);
QAccessibleEditableTextInterface *TexteModifiable(QWidget *champ);

// Runs the event loop as the program does, does action once it runs, and
// returns the loop's exit code once something ends it; -1 when nothing has
// within a few seconds.
int BoucleJusquaFin(const std::function<void()> &action);

// Runs the event loop and ends the program as fin says: "quit" (what the
// session manager's "die" sends), "exit" (the loop ends whatever the
// windows think), "SIGTERM" or "SIGHUP". Returns the loop's exit code, as
// BoucleJusquaFin() does.
int FinirLeProgramme(const QString &fin);

// Installs what the program sets up around its windows, then runs the tests
// of classe. The data folder is a temporary one from before QApplication
// exists, so that nothing ever touches the real home.
int LancerTests(int argc, char **argv, const std::function<std::unique_ptr<QObject>()> &creerTests);

// The same, as the unprivileged user when run as root (in a child process
// that drops its privileges before Qt starts), so that file permissions
// apply. Returns the tests' status.
int LancerTestsSansPrivileges(int argc, char **argv, const std::function<std::unique_ptr<QObject>()> &creerTests);

#define GRAVOLIN_TESTS_FENETRES(Classe)                                                             \
    int main(int argc, char **argv)                                                                 \
    {                                                                                               \
        return LancerTests(argc, argv, [] { return std::unique_ptr<QObject>(new Classe); });        \
    }
