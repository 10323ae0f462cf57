// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry and the GimpPlugIn subclass GIMP 3 asks for its procedures.
#include <libgimp/gimp.h>

#include "core/controls.h"
#include "core/light_controls.h"
#include "core/neutral_controls.h"
#include "gimp3/neutral.h"
#include "gimp3/procedure.h"

#define QUORVANT_TYPE_PLUG_IN (quorvant_plug_in_get_type())
G_DECLARE_FINAL_TYPE(QuorvantPlugIn, quorvant_plug_in, QUORVANT, PLUG_IN, GimpPlugIn)

struct _QuorvantPlugIn {
  GimpPlugIn parent_instance;
};

G_DEFINE_TYPE(QuorvantPlugIn, quorvant_plug_in, GIMP_TYPE_PLUG_IN)

namespace {

// The help pages are installed in help/ beside the executable, for the
// user's, the system's and the packaged install alike.
void register_help_pages(GimpPlugIn* plug_in) {
  gchar* folder = g_path_get_dirname(gimp_get_progname());
  GFile* help = g_file_new_build_filename(folder, "help", nullptr);
  gimp_plug_in_set_help_domain(plug_in, HELP_DOMAIN, help);
  g_object_unref(help);
  g_free(folder);
}

GList* query_procedures(GimpPlugIn* plug_in) {
  register_help_pages(plug_in);
  GList* names = g_list_append(nullptr, g_strdup(PLUG_IN_PROC));
  names = g_list_append(names, g_strdup(NEUTRAL_PROC));
  names = g_list_append(names, g_strdup(AUTO_PROC));
  return g_list_append(names, g_strdup(LIGHT_PROC));
}

GimpProcedure* create_procedure(GimpPlugIn* plug_in, const gchar* name) {
  if (g_strcmp0(name, PLUG_IN_PROC) == 0) return create_temperature_procedure(plug_in);
  if (g_strcmp0(name, NEUTRAL_PROC) == 0) return create_neutral_procedure(plug_in);
  if (g_strcmp0(name, AUTO_PROC) == 0) return create_auto_procedure(plug_in);
  if (g_strcmp0(name, LIGHT_PROC) == 0) return create_light_procedure(plug_in);
  return nullptr;
}

// The catalogues are in locale/ beside the executable. Where that folder is
// missing (a plug-in copied without it) the texts stay English, without the
// complaint GIMP prints when it looks for a catalogue folder in vain. GIMP
// binds the domain before it asks for or runs a procedure.
gboolean set_i18n(GimpPlugIn*, const gchar*, gchar** gettext_domain, gchar** catalog_dir) {
  gchar* folder = g_path_get_dirname(gimp_get_progname());
  gchar* locale = g_build_filename(folder, QUORVANT_LOCALE_FOLDER, nullptr);
  const bool found = g_file_test(locale, G_FILE_TEST_IS_DIR);
  g_free(locale);
  g_free(folder);
  if (!found) return FALSE;
  *gettext_domain = g_strdup(QUORVANT_TEXT_DOMAIN);
  *catalog_dir = g_strdup(QUORVANT_LOCALE_FOLDER);
  return TRUE;
}

}  // namespace

static void quorvant_plug_in_class_init(QuorvantPlugInClass* klass) {
  GimpPlugInClass* plug_in_class = GIMP_PLUG_IN_CLASS(klass);
  plug_in_class->query_procedures = query_procedures;
  plug_in_class->create_procedure = create_procedure;
  plug_in_class->set_i18n = set_i18n;
}

static void quorvant_plug_in_init(QuorvantPlugIn*) {}

// Defines main, which only hands over to gimp_main.
GIMP_MAIN(QUORVANT_TYPE_PLUG_IN)
