// SPDX-License-Identifier: GPL-3.0-or-later
// The command's messages in the user's language: its --help, its usage
// mistakes and the errors that stop it. The per-file lines and the summary
// stay English in every language, for the scripts that read them.
#pragma once

#include <string>

#include "core/i18n.h"

// Takes the language from LANG, LC_ALL and LC_MESSAGES, and binds the domain
// to the catalogues of this executable: ../share/locale beside its bin/
// folder once installed, else locale/ beside it (the build tree). Numbers
// keep the C locale's point, in the options read and in the lines printed.
void use_the_users_language();

// printf into a string, for translated formats with placeholders.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a format that names its arguments by number (%1$s), which a
// translation may reorder; the compiler's format check, strict C++, knows no
// such numbers, and msgfmt --check checks these formats instead.
std::string formatted_by_number(const char* format, ...);
