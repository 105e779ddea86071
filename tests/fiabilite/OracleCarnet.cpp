/*
 * Looks at logbook files from two sides: by digest, to tell whether a file's bytes changed, and by
 * record, to tell which texts it holds. Dossier passes each folder entry to Condensat, which calls
 * Octets only when the file's identity differs from the one kept in Connus_. Textes and Fiche hold
 * no state and are opposites: one cuts bytes into counted texts, the other lays five texts out as
 * a record.
 */
#include "OracleCarnet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OracleCarnet {

namespace {

// Five fields of 256 bytes, each a length byte followed by room for 255 bytes of text.
constexpr int TailleFiche = 1280;
constexpr int TailleChamp = 256;

}

std::optional<QByteArray> TLecteur::Octets(const QString &chemin) const
{
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open; O_NOFOLLOW makes a symbolic
    // link fail, in line with the lstat in Condensat.
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat etat {};
    if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray octets;
    char bloc[65536];
    ssize_t lu = 0;
    while ((lu = ::read(fd, bloc, sizeof bloc)) > 0)
        octets.append(bloc, lu);
    ::close(fd);
    // A read error gives nothing, not the part already read, which would pass for a truncated
    // file.
    if (lu < 0)
        return std::nullopt;
    return octets;
}

std::optional<TCondensat> TLecteur::Condensat(const QString &chemin)
{
    struct stat etat {};
    if (::lstat(QFile::encodeName(chemin).constData(), &etat) != 0 || !S_ISREG(etat.st_mode)) {
        Connus_.erase(chemin);
        return std::nullopt;
    }
    // The change time is in the key because a program can set the modification time back after
    // rewriting a file in place.
    const TCle cle{etat.st_dev, etat.st_ino, etat.st_size,
                   etat.st_mtim.tv_sec * 1000000000LL + etat.st_mtim.tv_nsec,
                   etat.st_ctim.tv_sec * 1000000000LL + etat.st_ctim.tv_nsec};
    const auto connu = Connus_.find(chemin);
    if (connu != Connus_.end() && connu->second.first == cle)
        return connu->second.second;
    const std::optional<QByteArray> octets = Octets(chemin);
    if (!octets)
        return std::nullopt;
    const TCondensat condensat = QCryptographicHash::hash(*octets, QCryptographicHash::Sha1);
    Connus_[chemin] = {cle, condensat};
    return condensat;
}

std::map<QString, TCondensat> TLecteur::Dossier(const QString &dossier)
{
    std::map<QString, TCondensat> fichiers;
    DIR *flux = ::opendir(QFile::encodeName(dossier).constData());
    if (!flux)
        return fichiers;
    while (const dirent *entree = ::readdir(flux)) {
        const QString chemin = dossier + u'/' + QFile::decodeName(entree->d_name);
        // Subfolders, "." and ".." drop out here, since Condensat returns nothing for them.
        if (const std::optional<TCondensat> condensat = Condensat(chemin))
            fichiers[chemin] = *condensat;
    }
    ::closedir(flux);
    return fichiers;
}

QStringList TemporairesEcrivain(const QString &dossier)
{
    // The pattern written out here, not taken from the writer: a writer
    // naming its files otherwise must not hide them from this check.
    static const QRegularExpression temporaire(QStringLiteral(R"(^\..+\.gravolin-[A-Za-z0-9]{6}$)"));
    QStringList noms;
    DIR *flux = ::opendir(QFile::encodeName(dossier).constData());
    if (!flux)
        return noms;
    while (const dirent *entree = ::readdir(flux))
        if (const QString nom = QFile::decodeName(entree->d_name); temporaire.match(nom).hasMatch())
            noms << nom;
    ::closedir(flux);
    // readdir promises no order.
    noms.sort();
    return noms;
}

TTextes Textes(const QByteArray &octets)
{
    TTextes textes;
    // 3000 bytes make 2 whole records and leave 440 bytes in Reste.
    const qsizetype entieres = octets.size() / TailleFiche;
    for (qsizetype n = 0; n < entieres; ++n) {
        std::array<QByteArray, 5> fiche;
        for (int champ = 0; champ < 5; ++champ) {
            const char *debut = octets.constData() + n * TailleFiche + champ * TailleChamp;
            // Without the unsigned cast, a length of 200 could become -56, and QByteArray would
            // then search for a terminating zero. Even 255 stays inside the field.
            fiche[static_cast<std::size_t>(champ)] = QByteArray(debut + 1, static_cast<unsigned char>(*debut));
        }
        textes.Fiches.push_back(fiche);
    }
    textes.Reste = octets.mid(entieres * TailleFiche);
    return textes;
}

QByteArray Fiche(const std::array<QByteArray, 5> &textes)
{
    QByteArray fiche(TailleFiche, '\0');
    for (std::size_t champ = 0; champ < 5; ++champ) {
        const QByteArray &texte = textes[champ];
        const qsizetype debut = static_cast<qsizetype>(champ) * TailleChamp;
        // Field 2 has its length at 512 and its text from 513; a text of 256 bytes would be
        // counted as 0.
        fiche[debut] = static_cast<char>(texte.size());
        fiche.replace(debut + 1, texte.size(), texte);
    }
    return fiche;
}

}
