// SPDX-License-Identifier: GPL-3.0-or-later
// The project's one text domain and its marks. The English texts are the
// message ids; xgettext (po/CMakeLists.txt) collects every _(), N_() and
// P_() of the sources listed in po/POTFILES.
//
// _() looks a text up in our own domain, whatever textdomain() the host has
// chosen (GIMP's libraries bind domains of their own), and gives it back
// untranslated when there is no catalogue or no entry. N_() only marks a
// constant, to be translated where it is shown; P_() picks the plural form
// of a count, and NP_() marks such a pair in a table.
#pragma once

#include <libintl.h>

#define QUORVANT_TEXT_DOMAIN "quorvant-temperature"

#define _(text) dgettext(QUORVANT_TEXT_DOMAIN, text)
#define N_(text) text
#define P_(one, many, count) dngettext(QUORVANT_TEXT_DOMAIN, one, many, count)
// Marks a singular and its plural that a table keeps, for P_() later.
#define NP_(one, many) one, many

// Points the domain at the catalogues under `locale_dir` (its
// <language>/LC_MESSAGES/quorvant-temperature.mo), read as UTF-8 whatever
// the locale's own character set, as GTK and GEGL expect.
inline void bind_quorvant_catalogues(const char* locale_dir) {
  bindtextdomain(QUORVANT_TEXT_DOMAIN, locale_dir);
  bind_textdomain_codeset(QUORVANT_TEXT_DOMAIN, "UTF-8");
}

// The folder beside a plug-in's executable or the operation's module that
// holds its catalogues.
#define QUORVANT_LOCALE_FOLDER "locale"
