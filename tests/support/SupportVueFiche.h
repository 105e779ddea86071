#pragma once

#include "TTableFiches.h"
#include "VueFiche.h"

#include <QString>
#include <QStringList>

#include <array>
#include <new>

// One text field kept in memory, in place of an edit or of the memo. It
// can be made to fail as a control out of memory would: its k-th write
// throws std::bad_alloc, or every write from the k-th on.
class TChampTexteFactice : public TControleTexte {
public:
    QString Texte() const override { return Texte_; }
    void Remplacer(const QString &texte) override
    {
        ++Ecritures;
        if (PanneAEcriture > 0 && (Ecritures == PanneAEcriture || (PanneDurable && Ecritures > PanneAEcriture)))
            throw std::bad_alloc();
        Texte_ = texte;
    }
    void Effacer() override { Remplacer(QString()); }
    void PermettreSaisie(bool permise) override { SaisiePermise = permise; }

    bool SaisiePermise = true;
    int Ecritures = 0;
    int PanneAEcriture = 0; // 0: never
    bool PanneDurable = false;

private:
    QString Texte_;
};

// The five fields of the logbook window, without a window. The table keeps
// references to them: never copy or move one.
class TVueFicheFactice {
public:
    TVueFicheFactice() = default;
    TVueFicheFactice(const TVueFicheFactice &) = delete;
    TVueFicheFactice &operator=(const TVueFicheFactice &) = delete;

    VueFiche Vue() { return {Nom, Prenom, Adresse, Telephone, EMail}; }

    // Types five texts, in file order (Nom, Prenom, Adresse, Telephone, EMail).
    void Saisir(const QStringList &textes);
    // The five texts shown, in file order.
    QStringList Textes() const;

    // In file order, as in a record.
    std::array<TChampTexteFactice, 5> Champs;
    TChampTexteFactice &Nom = Champs[0];
    TChampTexteFactice &Prenom = Champs[1];
    TChampTexteFactice &Adresse = Champs[2];
    TChampTexteFactice &Telephone = Champs[3];
    TChampTexteFactice &EMail = Champs[4];
};

// A table driven through a fake view: what the logbook window would own.
struct TCarnetFactice {
    explicit TCarnetFactice(const QString &chemin) : Carnet(chemin), Table(Vue.Vue(), Carnet) {}

    TVueFicheFactice Vue;
    TCarnetOuvert Carnet;
    TTableFiches Table;
};

// Five empty texts: what a blank entry shows.
QStringList TextesVides();

// The five texts of a record as the table would show them, in file order.
QStringList TextesFiche(const TFiche &fiche);
