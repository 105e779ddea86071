#pragma once

#include "VueFiche.h"

#include <QString>

// A field of the logbook window that holds only what the logbook stores
// exactly. Rather than one check per way in (keys, paste, drop, input
// methods, accessibility tools, undo), the whole content is checked after
// every change, whatever made it: a change that leaves a text the file
// cannot hold is undone at once, the text and cursor from before come
// back, and the user hears the standard beep.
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
    };

    virtual TEtat Lire() const = 0;
    // Replaces the whole content and the control's undo history with it,
    // so that undo and redo cannot bring back what was refused.
    virtual void Montrer(const QString &contenu) = 0;
    virtual void PlacerCurseur(int ancre, int position) = 0;
    virtual bool LectureSeule() const = 0;
    // The content as the control may keep it (same length).
    virtual QString Corriger(const QString &contenu) const { return contenu; }
    // The text stored for that content.
    virtual QString Stocke(const QString &contenu) const { return contenu; }

    // To be called after each change of the content, and after each move
    // of the cursor or of the selection.
    void ContenuChange();
    void CurseurDeplace();

private:
    // Changes made here are not the user's and are not checked.
    void Retablir(const TEtat &etat);

    TEtat Precedent_;
    bool Occupe_ = false;
};
