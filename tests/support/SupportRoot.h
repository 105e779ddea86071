#pragma once

#include "SupportSansPrivileges.h"

#include <QTest>

// Skips the running Qt test when it needs root (mounting a disk) and the
// tests run as an ordinary user. Every root-only test skips through this,
// so that "needs root" names them all in the run's log, each with its reason.
#define GRAVOLIN_EXIGER_ROOT(raison)                                                                              \
    do {                                                                                                          \
        if (!EstRoot())                                                                                           \
            QSKIP("needs root: " raison);                                                                          \
    } while (false)
