#pragma once

#include "FluxSortie.h"

#include <QString>

// The target of an export. "-" (or nothing) is standard output; a regular
// file or a new path is replaced in one step when Terminer() is reached,
// and left as it was otherwise; anything else that exists (a device, a
// FIFO, a terminal) is written directly, never replaced. A reader gone
// throws ELecteurParti; every other failure ERefusCarnet.
class TSortieCarnet : public TFlux {
public:
    // A new file has the permissions droits, less the umask.
    explicit TSortieCarnet(const QString &chemin, unsigned droits = 0666);
    ~TSortieCarnet() override;
    TSortieCarnet(const TSortieCarnet &) = delete;
    TSortieCarnet &operator=(const TSortieCarnet &) = delete;

    void Ecrire(QByteArrayView octets) override;
    void Terminer();
    // The target as the user reads it: « chemin » or « la sortie standard ».
    QString Nom() const;

private:
    [[noreturn]] void Echouer(int erreur) const;

    QString Nom_;        // as the user gave it, for messages
    QString Cible_;      // the file replaced, a link's target
    QString Temporaire_; // empty unless replacing
    int Fd_ = -1;
    bool Propre_ = false; // our own descriptor, to close
    bool Remplace_ = false; // an older file is there
};
