#pragma once

#include <QString>

// The copyright line that the welcome and about windows show, and the
// licence it stands for, told in its tooltip.
inline const QString MentionDroits = QStringLiteral("© 2026 Le Gravolin");
inline const QString MentionLicence =
    QStringLiteral("Logiciel libre sous licence GNU GPL, version\u00A03 ou toute version ultérieure");
