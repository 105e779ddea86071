#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <utility>

struct stat;

// The few system calls whose error code the user reads. Each returns the
// errno of the call that failed, taken at once, or 0: nothing in between
// (Qt, allocation, logging) can change it.
namespace AppelsSysteme {

// A descriptor closed when it goes out of scope.
class TDescripteur {
public:
    explicit TDescripteur(int fd = -1) : Fd_(fd) {}
    ~TDescripteur();
    TDescripteur(const TDescripteur &) = delete;
    TDescripteur &operator=(const TDescripteur &) = delete;
    TDescripteur(TDescripteur &&autre) noexcept : Fd_(std::exchange(autre.Fd_, -1)) {}
    TDescripteur &operator=(TDescripteur &&autre) noexcept
    {
        if (this != &autre) {
            Fermer();
            Fd_ = std::exchange(autre.Fd_, -1);
        }
        return *this;
    }

    int Fd() const { return Fd_; }
    bool EstOuvert() const { return Fd_ >= 0; }
    // Closes now and returns close()'s errno: data written may only fail here
    // on some file systems.
    int Fermer();

private:
    int Fd_;
};

// Writes everything, going on after short writes and interruptions.
int EcrireTout(int fd, const void *donnees, std::size_t taille);

// Writes a new file that is fsync'd next. Every few megabytes it asks the
// disk to start on what was written, so that the writing goes on while the
// rest is still being made and the fsync has less left to wait for.
class TEcritureVersDisque {
public:
    explicit TEcritureVersDisque(int fd) : Fd_(fd) {}
    int Ecrire(const void *donnees, std::size_t taille); // errno or 0

private:
    int Fd_;
    long long Ecrit_ = 0;
    long long Signale_ = 0;
};

// A regular file opened for reading, found without ever waiting on what
// is not one (a FIFO with no writer, some devices): anything else, or a
// failed open, gives a descriptor that is not open. drapeaux are added to
// the open's (O_NOFOLLOW...); etat receives the file's.
TDescripteur OuvrirFichierOrdinaire(const QByteArray &nom, struct stat &etat, int drapeaux = 0);

// Gives the file named de the name vers, never over a file (EEXIST), in
// one step: a process killed between a link and the removal of the old
// name would leave the file under both. Where the file system cannot (some
// network ones), a link then the removal. 0 or errno.
int RenommerSansRemplacer(const char *de, const char *vers) noexcept;

// Reads up to taille bytes; lu says how many came before the end of the file.
int LireTout(int fd, void *donnees, std::size_t taille, std::size_t &lu);

// Makes dossier and the folders above it that are missing, each private
// to the user (0700), as the XDG rules ask for the folders a program makes.
int CreerDossiers(const QString &dossier);
// The same for a folder beside a logbook (sauvegardes/): the last folder,
// when made, goes to the logbook's owner and group, whoever runs the
// program. ProprietaireNonRendu's EPERM when it cannot.
int CreerDossiersDe(const QString &dossier, const struct stat &carnet);

}
