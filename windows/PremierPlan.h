#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

// A second copy of the program that finds the logbook taken asks the copy
// that has it to bring its logbook window to the front, through a local
// socket named after the logbook (in $XDG_RUNTIME_DIR when there is one).
// The desktop may still refuse to raise it.
class TPremierPlan : public QObject {
public:
    explicit TPremierPlan(QWidget &fenetre);

    // Answers the other copies while this one holds the logbook.
    void Ecouter(const QString &carnet);
    void Arreter();

    // From the second copy: true when the copy holding carnet answered.
    static bool Demander(const QString &carnet);

private:
    QWidget &Fenetre_;
    QLocalServer *Serveur_ = nullptr;
};
