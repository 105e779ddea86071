#pragma once

#include "TFiche.h"
#include "VueFiche.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <vector>

// The logbook in memory: every entry, the one shown and how many there are.
// Entries are numbered from 1; the table grows with the file and with ">".
class TTableFiches {
public:
    TTableFiches(VueFiche vue, QString chemin);

    void AfficherFiche(std::int32_t i);
    void MemoriserFiche();
    void ChargerFiches();
    void EnregistrerFiches();

    void PremierClick();
    void PrecedentClick();
    void SuivantClick();
    void DernierClick();

    std::int32_t Courant() const { return Courant_; }
    std::int32_t NbFiches() const;
    const TFiche &Fiche(std::int32_t i) const;
    const QString &Chemin() const { return Chemin_; }
    // True from a load that could not read the file until one that could.
    bool LectureEchouee() const { return ErreurLecture_ != nullptr; }

private:
    TFiche &Slot(std::int32_t i);
    void CommencerVide();

    VueFiche Vue_;
    QString Chemin_;
    std::vector<TFiche> Fiches_;
    std::int32_t Courant_ = 0;
    // Set while the file on disk could not be read: saving then would
    // replace a logbook that the user never saw.
    std::exception_ptr ErreurLecture_;
};
