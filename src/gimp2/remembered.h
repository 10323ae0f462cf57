// SPDX-License-Identifier: GPL-3.0-or-later
// The settings GIMP remembers between runs, as a 16-byte block in its PDB
// data store under the procedure name; the picker's sample size beside it.
#pragma once

#include "core/settings.h"
#include "shell/sample_size.h"

// Copies the stored block over *settings when there is one of exactly 16 bytes
// holding settings within their ranges; otherwise *settings keeps what it had.
void load_remembered_settings(TemperatureVals* settings);

void store_remembered_settings(const TemperatureVals& settings);

// The picker's sample size, in a block of its own under SAMPLE_DATA_KEY:
// *size keeps what it had unless an 8-byte block within range is stored.
void load_remembered_sample_size(SampleSize* size);

void store_remembered_sample_size(const SampleSize& size);
