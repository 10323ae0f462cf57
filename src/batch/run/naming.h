// SPDX-License-Identifier: GPL-3.0-or-later
// Output names and printable names for the batch command.
#pragma once

#include <cstddef>
#include <string>

#include "batch/run/options.h"

// Where the result of `input` goes: next to it or in the output folder, with
// the suffix before the extension; the input itself for --in-place. A file
// found in a folder walk goes to `subfolder` ("a/b/") under the output folder.
std::string output_path(const std::string& input, const BatchOptions& options,
                        const std::string& subfolder = "");

// The name as a terminal can show it safely: control characters and bytes
// that are not UTF-8 become \xNN escapes.
std::string printable(const std::string& name);
