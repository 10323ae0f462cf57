// SPDX-License-Identifier: GPL-3.0-or-later
// The checks every input goes through before any work starts.
#pragma once

#include "batch/gimp/console.h"
#include "batch/run/batch.h"

void prepare_entries(Batch& batch, const GimpConsole& gimp);
