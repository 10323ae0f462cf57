// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP path: the files libvips cannot read, in one headless GIMP session.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/gimp/console.h"
#include "batch/run/batch.h"

bool work_dir_has_room(const std::string& work_dir, std::string* why);
void run_gimp_entries(Batch& batch, const GimpConsole& gimp, const std::vector<size_t>& indices);
