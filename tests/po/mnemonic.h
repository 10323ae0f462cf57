// SPDX-License-Identifier: GPL-3.0-or-later
// What GTK takes from a menu label: the key of its mnemonic, and how the
// label ends (the ellipsis of an entry that opens a dialog).
#pragma once

#include <string>

// The character after the first single underscore, lower-cased as GTK
// matches keys; "" when the label has no mnemonic ("__" is an underscore).
std::string mnemonic_key(const std::string& label);

// The label's ending made of dots, ellipses and spaces ("...", " …", "…"),
// or "" when it ends otherwise.
std::string ellipsis_of(const std::string& label);
