#pragma once

#include <array>
#include <cstdint>

// One logbook entry exactly as it lies in the file: five short strings of
// 256 bytes, each a length byte followed by up to 255 bytes of Windows-1252
// text. Bytes after the text are kept as they are, never interpreted.
struct TChaine255 {
    std::array<std::uint8_t, 256> Octets{};

    bool operator==(const TChaine255 &) const = default;
};

// The fields carry the names of an address book; this program puts in them:
// Nom the date, Prenom the alcohol level, Adresse the results (several
// lines), Telephone the place and EMail the weather.
struct TFiche {
    TChaine255 Nom;
    TChaine255 Prenom;
    TChaine255 Adresse;
    TChaine255 Telephone;
    TChaine255 EMail;

    bool operator==(const TFiche &) const = default;
};

// The five fields in file order.
inline constexpr std::array<TChaine255 TFiche::*, 5> ChampsEnOrdre{&TFiche::Nom, &TFiche::Prenom, &TFiche::Adresse,
                                                                  &TFiche::Telephone, &TFiche::EMail};

inline constexpr int TailleFiche = 1280;
inline constexpr int LongueurMaxTexte = 255;

static_assert(sizeof(TChaine255) == 256);
static_assert(sizeof(TFiche) == TailleFiche, "TFiche must match the file's record");
