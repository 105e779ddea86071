#pragma once

#include <QByteArrayView>
#include <QString>

// Takes any bytes as a logbook file through the program's own path: the
// load, each entry shown in a fake window and stored back untouched, the
// save. Returns "" when the file saved is byte for byte the one loaded,
// else what went wrong. Works in a private folder of its own, which it
// also makes the state folder (nothing is written anywhere else).
QString VerifierAllerRetour(QByteArrayView octets);
