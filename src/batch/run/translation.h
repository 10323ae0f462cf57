// SPDX-License-Identifier: GPL-3.0-or-later
// The command's messages in the user's language: its --help, its usage
// mistakes and the errors that stop it. The per-file lines and the summary
// stay English in every language, for the scripts that read them, and that
// by construction: the process runs with the C locale's messages, so that
// whatever a line takes from elsewhere (the system's words for an error,
// libvips' reasons, the words the shells share for a remaining cast) is
// English, and only what passes through _() here is looked up in the
// user's language.
#pragma once

#include <string>

#include "core/i18n.h"

// Takes the language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG for _()
// alone, and binds the domain to the catalogues of this executable:
// ../share/locale beside its bin/ folder once installed, else locale/ beside
// it (the build tree). Numbers keep the C locale's point, in the options
// read and in the lines printed.
void use_the_users_language();

// `text` in the user's language, where a catalogue has it.
const char* in_users_language(const char* text);

// In the command's own files, _() is the user's language; elsewhere (the
// shells' shared words) it stays the process's, which is English here.
#undef _
#define _(text) in_users_language(text)

// printf into a string, for translated formats with placeholders.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a format that names its arguments by number (%1$s), which a
// translation may reorder; the compiler's format check, strict C++, knows no
// such numbers, and msgfmt --check checks these formats instead.
std::string formatted_by_number(const char* format, ...);
