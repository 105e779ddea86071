#pragma once

// Everything the logbook's tests share; include only what you need if you prefer.
#include "SupportDisqueMemoire.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"
#include "SupportVueFiche.h"
