// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/catalogues.h"

#include <libgimp/gimp.h>

#include <clocale>

#include "core/i18n.h"

namespace {

gchar* catalogue_folder() {
  gchar* folder = g_path_get_dirname(gimp_get_progname());
  gchar* locale = g_build_filename(folder, QUORVANT_LOCALE_FOLDER, nullptr);
  g_free(folder);
  return locale;
}

}  // namespace

void register_catalogues() {
  gchar* locale = catalogue_folder();
  gimp_plugin_domain_register(QUORVANT_TEXT_DOMAIN, locale);
  g_free(locale);
}

void bind_catalogues() {
  // The messages' language only: GTK sets the rest of the locale when the
  // dialog opens, and the refusals of a non-interactive run come earlier.
  std::setlocale(LC_MESSAGES, "");
  gchar* locale = catalogue_folder();
  bind_quorvant_catalogues(locale);
  g_free(locale);
}
