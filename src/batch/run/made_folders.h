// SPDX-License-Identifier: GPL-3.0-or-later
// The folders a run makes for its results (--output-dir and the folders
// below it), so that those no result went into are gone when it ends: a
// run whose every file failed or was left as it is leaves no empty folder.
#pragma once

#include <string>

// Called by make_folders for each folder it made.
void note_made_folder(const std::string& path);

// Removes, deepest first, the folders this run made that are still empty;
// a folder something went into stays.
void remove_made_folders_left_empty();
