#pragma once

#include "AppelsSysteme.h"
#include "IssueFichier.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <utility>
#include <sys/stat.h>

// The one way this program puts a file in place, whatever the file (the
// logbook, an export, the remembered logbooks, a copy kept aside, a
// recovery copy, a backup): written whole under a temporary name beside
// it, flushed, given the replaced file's owner, group and mode, renamed
// over it, and the folder flushed. After a crash or a power cut either the
// old file or the whole new one is there.
//
// The temporary name, ".peche.adr.gravolin-XXXXXX", is one no user file
// has, and says whose it is.
// The writer holds a lock on its file as long as it lives: the next write
// in that folder removes what a killed writer left, never what a running
// one is writing.
class TEcritureDurable {
public:
    enum class TSiPresent {
        Remplacer, // the file at cible is replaced (Remplacer)
        Garder,    // never put over a file (Poser): a recovery copy, a backup
    };

    // cible: the file to replace or create, links already followed. A new
    // file gets modeNeuf; a replaced one keeps its own.
    explicit TEcritureDurable(const QString &cible, mode_t modeNeuf = 0600,
                              TSiPresent siPresent = TSiPresent::Remplacer);
    ~TEcritureDurable(); // what was not put in place leaves nothing behind
    TEcritureDurable(const TEcritureDurable &) = delete;
    TEcritureDurable &operator=(const TEcritureDurable &) = delete;

    // A new file (nothing to replace) goes to this owner and group: a copy
    // made beside a logbook belongs to the logbook's owner, whoever runs
    // the program.
    void DonnerA(uid_t proprietaire, gid_t groupe);

    // Looks at the file to replace and opens the new one. A file of
    // another owner that this process cannot give back is refused here,
    // before anything is written.
    TIssue Ouvrir();
    // Instead of Ouvrir and a copy: the regular file open at fd takes the
    // hidden name as it is, a second name of it (no copy, no time, its own
    // owner, group and mode), locked before it has that name. False where
    // no hard link can be made (another file system, FAT): then Ouvrir.
    bool Lier(int fd);
    int Fd() const { return Fichier_.Fd(); }
    TIssue Ecrire(const void *donnees, std::size_t taille);
    // Writes what is left to read from fd.
    TIssue Copier(int fd);
    // Everything that can fail before the file takes its place: flushed,
    // owner and mode given, named, the folder opened for its own flush.
    TIssue Preparer();
    // Ouvrir, the pieces written one after the other, Preparer: a file
    // made whole in memory.
    TIssue PreparerAvec(std::initializer_list<QByteArrayView> morceaux);
    // The one step that replaces the file. Allocates nothing and throws
    // nothing: what fails after it (the folder's flush) is only told by
    // DossierSynchronise.
    TIssue Remplacer() noexcept;
    // The same step for a writer that keeps what is there: never over a
    // file, EEXIST when one has that name. Another name in the same folder
    // may then be given (Recibler) and Poser tried again.
    TIssue Poser() noexcept;
    void Recibler(const QString &cible);
    bool DossierSynchronise() const noexcept { return DossierSynchronise_; }
    // The new file as written, for its identity before the rename.
    const struct stat &Etat() const { return Etat_; }

    // The file now at cible, if there was one when Ouvrir looked.
    const std::optional<struct stat> &Remplace() const { return Remplace_; }

private:
    QByteArray Cible_;
    QByteArray Dossier_;
    QByteArray Radical_;
    QByteArray Temporaire_;
    mode_t ModeNeuf_;
    TSiPresent SiPresent_;
    std::optional<std::pair<uid_t, gid_t>> ProprietaireNeuf_;
    std::optional<struct stat> Remplace_;
    AppelsSysteme::TDescripteur Fichier_;
    AppelsSysteme::TDescripteur FdDossier_;
    AppelsSysteme::TEcritureVersDisque Ecriture_{-1};
    struct stat Etat_ {};
    bool DossierSynchronise_ = false;

    void Terminer() noexcept;
};

namespace EcritureDurable {

// Removes from dossier the temporary files that writers killed before
// their rename left there (no one holds their lock any more), if this
// process owns them; nothing else.
void RetirerAbandonnes(const QByteArray &dossier) noexcept;

}
