#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// What tells a file left alone from one written again, even with the same
// bytes: its content, its inode and its modification date.
struct TTrace {
    QByteArray Octets;
    ino_t Inode = 0;
    qint64 Date = 0; // nanoseconds

    bool operator==(const TTrace &) const = default;
};

// The trace of the file at chemin; all empty when there is none.
TTrace Trace(const QString &chemin);

// Gives the file a date long past, so that any later write shows in it.
// Throws on failure.
void Vieillir(const QString &chemin);
