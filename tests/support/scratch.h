// Scratch folders and whole-file reads, for every test runner.
#pragma once

#include <string>

// A new temporary folder under $TMPDIR (or /tmp).
std::string make_temp_dir(const std::string& prefix);

// A file's bytes; "" when it cannot be read.
std::string read_file(const std::string& path);
