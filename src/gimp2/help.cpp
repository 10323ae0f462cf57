// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/help.h"

#include <libgimp/gimp.h>

#include "core/controls.h"

void register_help_pages() {
  // The pages are installed in help/ beside the executable, for the user's,
  // the system's and the packaged install alike.
  gchar* folder = g_path_get_dirname(gimp_get_progname());
  gchar* help = g_build_filename(folder, "help", nullptr);
  gchar* uri = g_filename_to_uri(help, nullptr, nullptr);
  if (uri) gimp_plugin_help_register(HELP_DOMAIN, uri);
  g_free(uri);
  g_free(help);
  g_free(folder);
}
