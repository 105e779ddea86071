#pragma once

#include <QString>

#include <array>

// One text control of the logbook window, as the table sees it.
class TControleTexte {
public:
    virtual ~TControleTexte() = default;
    virtual QString Texte() const = 0; // the memo joins its lines with CR LF
    virtual void Remplacer(const QString &texte) = 0;
    virtual void Effacer() = 0;
    // Whether the user may change the text: not while no logbook is loaded.
    virtual void PermettreSaisie(bool permise) = 0;
};

// The five fields of the logbook window, named after the record's fields.
struct VueFiche {
    TControleTexte &Nom;
    TControleTexte &Prenom;
    TControleTexte &Adresse;
    TControleTexte &Telephone;
    TControleTexte &EMail;

    // In the order of ChampsEnOrdre.
    std::array<TControleTexte *, 5> Champs() const { return {&Nom, &Prenom, &Adresse, &Telephone, &EMail}; }
};
