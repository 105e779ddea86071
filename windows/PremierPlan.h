#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QWidget;

// A second copy of the program that finds the logbook taken asks the copy
// that has it to bring its logbook window to the front, through a local
// socket named after the logbook (in $XDG_RUNTIME_DIR when there is one).
// Nothing is sent: a connection is the whole request. The desktop may
// still refuse to raise the window.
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

    // From the second copy: true when the copy holding carnet answered.
    static bool Demander(const QString &carnet);

    // Where the copy holding carnet listens.
    static QByteArray CheminSocket(const QString &carnet);

private:
    void Repondre();

    QWidget &Fenetre_;
    int Fd_ = -1;
    QSocketNotifier *Appels_ = nullptr;
    QByteArray Chemin_;
};
