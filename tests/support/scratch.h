// SPDX-License-Identifier: GPL-3.0-or-later
// Scratch folders and whole-file reads, for every test runner.
#pragma once

#include <map>
#include <string>
#include <vector>

// A new temporary folder under $TMPDIR (or /tmp).
std::string make_temp_dir(const std::string& prefix);

// A file's bytes; "" when it cannot be read.
std::string read_file(const std::string& path);

// The lines a test script wrote with (emit key value ...), by key: each
// line's first word is its key, the rest its value.
std::map<std::string, std::vector<std::string>> read_emitted(const std::string& path);

// The first value emitted under key, or "<missing>".
std::string first_emitted(const std::map<std::string, std::vector<std::string>>& emitted,
                          const std::string& key);
