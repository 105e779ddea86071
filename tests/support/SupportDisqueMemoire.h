#pragma once

#include <QString>
#include <QTemporaryDir>

#include <QtGlobal>

// A tmpfs of a given size mounted on a fresh temporary folder, for full-disk
// and read-only-disk cases. Needs root; unmounted when destroyed. Every
// user may write to it (mode 0777).
class TDisqueMemoire {
public:
    explicit TDisqueMemoire(qint64 taille);
    ~TDisqueMemoire();
    TDisqueMemoire(const TDisqueMemoire &) = delete;
    TDisqueMemoire &operator=(const TDisqueMemoire &) = delete;

    // False when the mount failed (not root, or refused); Erreur() says why.
    bool EstMonte() const { return Monte_; }
    QString Erreur() const { return Erreur_; }

    // The mount point, or the path of nom on the disk.
    QString Chemin(const QString &nom = {}) const;

    qint64 OctetsLibres() const;

    // Takes space with a hidden filler file at the disk's root until about
    // libres bytes stay free (rounded to the disk's block). Returns the
    // bytes then free.
    qint64 RemplirJusqua(qint64 libres);
    // Gives the filler's space back.
    void Liberer();

    // Remounts the disk read-only (false, with Erreur(), when refused).
    bool PasserEnLectureSeule();

private:
    QTemporaryDir Dossier_;
    qint64 Taille_;
    bool Monte_ = false;
    QString Erreur_;
};
