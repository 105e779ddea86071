#pragma once

#include "TFiche.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <span>

// The recovery copy: what the user typed, written aside when the logbook
// itself cannot be saved, and offered back at the next opening.
//
// A copy is a logbook file of its own ("peche.adr.2026-12-15-120100.adr", in
// the logbook's format, readable by anything that reads a logbook), in
// $XDG_STATE_HOME/gravolin/secours/ (~/.local/state by default), else in
// the system's temporary folder. Beside it, "….adr.origine" says which
// logbook it belongs to and which version of that logbook (its content
// digest) the edits started from, whatever happened since. A logbook may
// have several copies, made from different versions or in different runs:
// a new copy replaces only the one it takes over (the copy taken back, or
// written before by the same opening), once it is safely written, never
// one the user kept for later. Files without a companion are never
// touched: they are not this program's copies of that logbook. Nor is
// anything that is not a regular file of the user's own (a link, a FIFO,
// another user's file in the shared temporary folder), and a copy is only
// read to tell what it changes (DescriptionCopie) or once the user takes
// it back.
namespace CopieSecours {

struct TCopie {
    QString Chemin{};     // the copy itself
    QString Carnet{};     // the logbook it was made from
    QByteArray Condensat{}; // digest of the version it started from; empty when that logbook had no file
    // Written by an earlier Gravolin, whose digest meant nothing outside
    // its own run: the version it started from is unknown, but for its
    // size in bytes (-1 when not even that is known).
    bool BaseInconnue = false;
    qint64 TailleBase = -1;
    QDateTime Quand{};    // when it was written
    qint64 Taille = 0;    // in bytes
};

// Writes fiches, then reste (the bytes after the last whole record), never
// over an existing file, mode 0600, flushed to disk, with base's starting
// version (Condensat, BaseInconnue, TailleBase); then removes remplacee,
// the copy it takes over, if any. Returns the copy's path, or "" when
// none could be written. Never throws, never needs Qt's time zone or
// locale: it is also called from exit()'s handlers.
QString Ecrire(const QString &carnet, std::span<const TFiche> fiches, QByteArrayView reste, const TCopie &base,
               const QString &remplacee = {}) noexcept;

// The copies of carnet that were neither taken back nor deleted, newest
// first.
QList<TCopie> Lister(const QString &carnet);

// Removes the copy and its companion file. False when the copy is still there.
bool Supprimer(const TCopie &copie);

}
