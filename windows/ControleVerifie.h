#pragma once

#include "VueFiche.h"

#include <QString>

#include <optional>

// A field of the logbook window that holds only what the logbook stores
// exactly. Rather than one check per way in (keys, paste, drop, input
// methods, accessibility tools, undo), the whole content is checked after
// every change, whatever made it: a change that leaves a text the file
// cannot hold is taken back through the control's own undo history, so
// that Ctrl+Z still undoes what was typed before, and the user is told
// why, by a beep and a tip at the field that screen readers read too.
// The ways in that bring a whole text at once (paste, drop, input
// methods) cut it first to what fits.
class TControleVerifie : public TControleTexte {
public:
    QString Texte() const final;
    void Remplacer(const QString &texte) final;
    void Effacer() final;

protected:
    // The content as the control holds it, and its cursor.
    struct TEtat {
        QString Contenu;
        int Ancre = 0;
        int Position = 0;
        int Pas = 0; // the undo steps the control held in that state
    };

    virtual TEtat Lire() const = 0;
    // Replaces the whole content and the control's undo history with it.
    virtual void Montrer(const QString &contenu) = 0;
    virtual void PlacerCurseur(int ancre, int position) = 0;
    virtual bool LectureSeule() const = 0;
    // The content as the control may keep it.
    virtual QString Corriger(const QString &contenu) const { return contenu; }
    // The text stored for that content.
    virtual QString Stocke(const QString &contenu) const { return contenu; }
    // True for the memo, where a line break takes two of the 255 bytes.
    virtual bool MultiLigne() const { return false; }
    // The control's undo history: how many steps it holds, undoing one,
    // and a change of its own that the user can undo.
    virtual int PasAnnulables() const = 0;
    virtual void Annuler() = 0;
    virtual void Modifier(int debut, int longueur, const QString &texte) = 0;
    // Tells the user why a change was refused or cut; Apaiser() takes the
    // reason back once a change is accepted.
    virtual void Signaler(const QString &raison) = 0;
    virtual void Apaiser() = 0;

    // For a way in that brings a whole text: what of ajout may go in,
    // corrected,
    // replacing the selection when remplaceSelection, cut at a whole
    // character to what fits; nothing when no part of it may (the reason
    // is told).
    std::optional<QString> Ajuster(const QString &ajout, bool remplaceSelection);

    // To be called after each change of the content, and after each move
    // of the cursor or of the selection.
    void ContenuChange();
    void CurseurDeplace();
    // Between two events: the changes made since (an accessibility tool's
    // replace is a removal then an insertion) are taken back together.
    void FinOperation();

private:
    bool Acceptable(const QString &contenu) const;
    QString Raison(const QString &contenu) const;
    // Changes made here are not the user's and are not checked.
    void Retablir(const TEtat &etat);
    void Revenir(const TEtat &cible);
    void ModifierVers(const QString &actuel, const QString &voulu);
    void Accepter(const TEtat &etat);

    TEtat Precedent_;
    // The text as the table last gave it, with its line breaks as read.
    QString Lu_;
    std::optional<TEtat> Debut_;
    bool Occupe_ = false;
};
