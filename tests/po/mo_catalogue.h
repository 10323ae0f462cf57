// SPDX-License-Identifier: GPL-3.0-or-later
// A compiled gettext catalogue (.mo) read whole: what GIMP shows for each of
// its message ids, without asking gettext, so that one test reads the
// catalogues of several GIMPs (the host's, and those in the GIMP 3 roots).
#pragma once

#include <map>
#include <string>

// Message id (with "context\004" in front when it has a context) to its
// first translation. Empty when the file is missing or not a catalogue.
using MoCatalogue = std::map<std::string, std::string>;

MoCatalogue read_mo_catalogue(const std::string& path);

// What the catalogue shows for the id in that context: its translation, or
// the id itself where it has none (as gettext does).
std::string shown_text(const MoCatalogue& catalogue, const std::string& context,
                       const std::string& id);
