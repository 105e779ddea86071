#pragma once

#include <QByteArrayView>
#include <QString>

// Reads any bytes as a logbook file, shows every text as the window would
// and stores it back, then writes and reads the logbook again. Returns ""
// when every record comes back byte for byte, else what went wrong.
QString VerifierAllerRetour(QByteArrayView octets);
