#pragma once

#include "EcritureDurable.h"
#include "FluxSortie.h"

#include <QString>

#include <memory>

// The target of an export. "-" (or nothing) is standard output; a regular
// file or a new path is replaced in one step when Terminer() is reached
// (the file's owner and mode kept, a new one private like the logbook),
// and left as it was otherwise; anything else that exists (a device, a
// FIFO, a terminal) is written directly, never replaced. A reader gone
// throws ELecteurParti; every other failure ERefusCarnet.
class TSortieCarnet : public TFlux {
public:
    explicit TSortieCarnet(const QString &chemin);
    ~TSortieCarnet() override;
    TSortieCarnet(const TSortieCarnet &) = delete;
    TSortieCarnet &operator=(const TSortieCarnet &) = delete;

    void Ecrire(QByteArrayView octets) override;
    void Terminer();
    // The target as the user reads it: « chemin » or « la sortie standard ».
    QString Nom() const;

private:
    [[noreturn]] void Echouer(int erreur) const;
    [[noreturn]] void Echouer(const TIssue &issue) const;

    QString Nom_; // as the user gave it, for messages
    std::unique_ptr<TEcritureDurable> Fichier_; // when a file is replaced or made
    int Fd_ = -1;
    bool Propre_ = false; // our own descriptor, to close
};
