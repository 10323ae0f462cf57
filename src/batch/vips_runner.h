// The libvips path: one file at a time per worker thread.
#pragma once

#include <shared_mutex>
#include <string>

#include "batch/run_state.h"

// Held shared while several files decode together, and alone for a retry
// whose error text must be its own (see vips_runner.cpp).
extern std::shared_mutex alone;

bool disk_nearly_full(const std::string& folder);
void run_vips_entry(Batch& batch, Entry& entry, const PreparedSettings* prepared, bool shared);
