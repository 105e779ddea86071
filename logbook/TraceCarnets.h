#pragma once

#include "FichierFiches.h"

#include <QString>

#include <cstdint>
#include <optional>

// What the program remembers of the logbooks it has loaded or saved, in
// $XDG_STATE_HOME/gravolin/ (~/.local/state by default), keyed by the
// logbook's identity (TIdentiteCarnet): a logbook that was there and is
// missing now is told from a first run.
namespace TraceCarnets {

struct TTrace {
    std::int64_t Fiches = 0;
    std::int64_t Taille = 0;
    QByteArray ResteDit; // the bytes after the last entry last told, by their count and digest

    bool operator==(const TTrace &) const = default;
};

// The state folder of the program, $XDG_STATE_HOME/gravolin (a relative
// value is ignored, as the XDG rules say).
QString DossierEtat();

// The load of the program and of gravolin-carnet: Charger(chemin), but a
// missing logbook that was seen before throws ECarnetIntrouvable unless a
// new one may be started; a logbook read is remembered.
enum class TSiAbsent { Refuser, CommencerVide };
FichierFiches::TCarnetLu Charger(const QString &chemin, TSiAbsent siAbsent = TSiAbsent::Refuser);

// When the list of logbooks could not be read or kept up to date in this
// run: where it is and why, in French (« /…/carnets (accès refusé) »); ""
// otherwise. Then every missing logbook gets the question, its entries
// unknown (ECarnetIntrouvable::FichesInconnues).
QString ProblemeMemoire();

// The bytes after the last whole entry of the logbook at chemin were told
// to the user: a notice they need not see at every opening, only when those
// bytes change. An unreadable list tells them again. Noted with the
// logbook's entries and size, as a load notes them.
bool ResteDejaDit(const QString &chemin, const QByteArray &reste);
void NoterResteDit(const QString &chemin, std::size_t fiches, const FichierFiches::TEmpreinte &empreinte,
                   const QByteArray &reste) noexcept;

// After a save: the logbook at chemin now holds that many entries and bytes.
void NoterEnregistrement(const QString &chemin, std::size_t fiches, const FichierFiches::TEmpreinte &empreinte) noexcept;

}
