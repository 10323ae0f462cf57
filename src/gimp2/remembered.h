// SPDX-License-Identifier: GPL-3.0-or-later
// The settings GIMP remembers between runs, as a 16-byte block in its PDB
// data store under the procedure name.
#pragma once

#include "core/settings.h"

// Copies the stored block over *settings when there is one of exactly 16 bytes
// holding settings within their ranges; otherwise *settings keeps what it had.
void load_remembered_settings(TemperatureVals* settings);

void store_remembered_settings(const TemperatureVals& settings);
