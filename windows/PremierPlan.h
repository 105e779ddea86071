#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

class QSocketNotifier;
class QWidget;

// A second copy of the program that finds the logbook taken asks the copy
// that has it to bring its logbook window to the front, through a local
// socket named after the logbook (in $XDG_RUNTIME_DIR when there is one).
//
// What goes through the socket, one line each way:
//   - the second copy sends "premier-plan 1 TIME\n", TIME being the X
//     server time of the user's last key press or click in its window
//     (decimal, 0 when unknown or not on X11);
//   - the first copy answers "WINDOW\n": the X id of its logbook window
//     (decimal) once it has asked the window manager to activate it, or 0
//     when it showed nothing (window hidden, not on X11).
// An older second copy connects and closes without sending anything: the
// first copy raises its window as it always did. An older first copy closes
// without answering: the second copy claims nothing. A line the first copy
// cannot read, or no line within a second, is dropped without a raise.
//
// Under X11 a window manager with focus-stealing prevention (openbox...)
// refuses a raise whose time is older than the user's last action; asking
// with the time of the key press made in the second copy is asking on the
// user's behalf. The second copy then reads the root window's
// _NET_ACTIVE_WINDOW for a short while: only when it names the first copy's
// window may the second copy say that the window came forward.
//
// Plain POSIX sockets rather than QtNetwork: loading that library and the
// ones it needs (Kerberos, proxies) cost every start-up several
// milliseconds before the welcome window could show.
class TPremierPlan : public QObject {
public:
    explicit TPremierPlan(QWidget &fenetre);
    ~TPremierPlan() override;

    // Answers the other copies while this one holds the logbook.
    void Ecouter(const QString &carnet);
    void Arreter();

    // What the call to the copy holding the logbook gave.
    enum class TAppel {
        PasDeReponse, // nobody listens there, or the call was not taken
        Appele, // the copy was asked; nothing shows that its window came forward
        AuPremierPlan, // the desktop's active window is now that copy's logbook window
    };
    // From the second copy: depuis is the window where the user asked (its
    // last input's time goes with the request). Returns within a few
    // seconds whatever the other copy does.
    static TAppel Demander(const QString &carnet, const QWidget *depuis = nullptr);

    // Where the copy holding carnet listens.
    static QByteArray CheminSocket(const QString &carnet);

    // The request line, the answer line, as read: nothing when the text is
    // not one.
    static QByteArray LigneDemande(std::uint32_t temps);
    static bool LireDemande(const QByteArray &ligne, std::uint32_t &temps);
    static bool LireReponse(const QByteArray &ligne, std::uint32_t &fenetre);

private:
    class TEntrant;
    void Repondre();
    void Traiter(TEntrant &entrant, bool fin);
    // Shows the logbook window; the X id asked for, or 0.
    std::uint32_t Montrer(std::uint32_t temps);

    QWidget &Fenetre_;
    int Fd_ = -1;
    QSocketNotifier *Appels_ = nullptr;
    QByteArray Chemin_;
    QList<TEntrant *> Entrants_;
};
