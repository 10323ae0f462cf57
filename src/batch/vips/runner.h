// SPDX-License-Identifier: GPL-3.0-or-later
// The libvips path: one file at a time per worker thread.
#pragma once

#include <string>

#include "batch/run/batch.h"
#include "color/engine/engine.h"

bool disk_nearly_full(const std::string& folder);
// `prepared` is the run's fixed settings, or null for --auto, which finds each
// file's own.
void run_vips_entry(Batch& batch, Entry& entry, const PreparedSettings* prepared, bool shared);
