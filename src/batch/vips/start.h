// SPDX-License-Identifier: GPL-3.0-or-later
// libvips started once for the whole run.
#pragma once

#include <string>

// Once per process, before any other call; false when libvips cannot start.
// libvips' own warnings reach stderr only when `verbose`.
bool start_vips(const char* program, int threads_per_file, bool verbose);
// The threads libvips gives each file, once the number of files is known.
void set_vips_threads_per_file(int threads);

// True when one of libvips' loaders takes the file for its own.
bool libvips_recognises(const std::string& path);
