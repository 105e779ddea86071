#pragma once

#include <QByteArray>

#include <random>

// Random logbook files: any bytes at all, or records whose length bytes
// are odd on purpose (0, 1, 254, 255); sizes often just around a whole
// number of records.
QByteArray OctetsAuHasard(std::mt19937 &hasard);
