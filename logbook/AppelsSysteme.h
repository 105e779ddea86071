#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>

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

// Reads up to taille bytes; lu says how many came before the end of the file.
int LireTout(int fd, void *donnees, std::size_t taille, std::size_t &lu);

// Makes renames and links in a folder survive a power cut. File systems
// that cannot sync a folder (EINVAL) keep them anyway.
int SynchroniserDossier(const QString &dossier);

// "radical-AAAA-MM-JJ-HHMMSS.adr", or with "-rang" before ".adr" from rang 2:
// one name per version kept, in local time.
QString NomHorodate(const QString &radical, const QDateTime &quand, int rang);

// Creates a file that did not exist in dossier, named after NomHorodate
// with the first free rank from premierRang on (never an existing file),
// mode 0600. Returns the descriptor, or -errno; chemin receives the path.
int CreerHorodate(const QString &dossier, const QString &radical, const QDateTime &quand, int premierRang,
                  QString &chemin);

}
