#pragma once

#include <QByteArray>

#include <cstdint>

namespace FichierFiches {

// What tells one version of the file from another. Any change made by
// another program moves at least ChangeNs (no user tool can set it back);
// moves of the other fields alone, a touch or the same bytes written again,
// are told apart from a real change by Condensat, the digest of the bytes.
struct TEmpreinte {
    bool Absent = true;
    std::uint64_t Peripherique = 0;
    std::uint64_t Inode = 0;
    std::int64_t Taille = 0;
    std::int64_t ModifieeNs = 0;
    std::int64_t ChangeNs = 0;
    QByteArray Condensat;

    bool operator==(const TEmpreinte &) const = default;
    // Same file, same state on disk, without looking at the content.
    bool MemeEtat(const TEmpreinte &autre) const
    {
        return Absent == autre.Absent && Peripherique == autre.Peripherique && Inode == autre.Inode
            && Taille == autre.Taille && ModifieeNs == autre.ModifieeNs && ChangeNs == autre.ChangeNs;
    }
};

}
