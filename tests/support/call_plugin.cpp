// SPDX-License-Identifier: GPL-3.0-or-later
// Test-only plug-in: calls quorvant-temperature with a chosen number of
// arguments (0 to 7) and returns the status it answered as a plain number,
// and its error message (empty when it gave none), so
// that a script can check refusals without Script-Fu's own argument checks
// or error handling getting in the way. Installed into test profiles only.
#include <libgimp/gimp.h>

#include <cmath>

namespace {

// Writable arrays rather than literals, because GimpParamDef holds its name and description as
// non-const gchar pointers.
char run_mode_name[] = "run-mode";
char run_mode_blurb[] = "Run mode of this helper";
char count_name[] = "argument-count";
char count_blurb[] = "How many of the arguments below to pass on (0 .. 7)";
char target_mode_name[] = "target-run-mode";
char target_mode_blurb[] = "Run mode passed as argument 0";
char image_name[] = "image";
char image_blurb[] = "Image";
char drawable_name[] = "drawable";
char drawable_blurb[] = "Drawable identifier, passed on unchecked";
char temperature_name[] = "temperature";
char temperature_blurb[] = "Temperature";
char angle_name[] = "angle";
char angle_blurb[] = "Angle";
char exposure_name[] = "exposure";
char exposure_blurb[] = "Exposure";
char nan_name[] = "temperature-nan";
char nan_blurb[] = "Non-zero: pass NaN as the temperature";
char status_name[] = "status";
char status_blurb[] = "The GimpPDBStatusType the call returned";
char message_name[] = "message";
char message_blurb[] = "The error message the call returned, or an empty string";

// run() reads these by position, so a change of order here must be matched by its params[]
// indices. Entry 0 is not read there. The drawable is declared as a plain INT32 so that an invalid
// identifier can be given too.
GimpParamDef arguments[] = {
    {GIMP_PDB_INT32, run_mode_name, run_mode_blurb},
    {GIMP_PDB_INT32, count_name, count_blurb},
    {GIMP_PDB_INT32, target_mode_name, target_mode_blurb},
    {GIMP_PDB_IMAGE, image_name, image_blurb},
    {GIMP_PDB_INT32, drawable_name, drawable_blurb},
    {GIMP_PDB_FLOAT, temperature_name, temperature_blurb},
    {GIMP_PDB_INT32, angle_name, angle_blurb},
    {GIMP_PDB_INT32, exposure_name, exposure_blurb},
    {GIMP_PDB_INT32, nan_name, nan_blurb},
};
// Matches values[1] and values[2]; the status in values[0] is implied by the PDB and not declared.
GimpParamDef results[] = {{GIMP_PDB_INT32, status_name, status_blurb},
                          {GIMP_PDB_STRING, message_name, message_blurb}};

void query() {
  gimp_install_procedure("quorvant-test-call", "Call quorvant-temperature raw", "Testing aid.",
                         "Quorvant Temperature developers", "Quorvant Temperature developers",
                         "2026", nullptr, "", GIMP_PLUGIN, G_N_ELEMENTS(arguments),
                         G_N_ELEMENTS(results), arguments, results);
}

// Outlives run(), since libgimp reads the array through *return_vals after run() has returned.
GimpParam values[3];

void run(const gchar*, gint, const GimpParam* params, gint* nreturn_vals, GimpParam** return_vals) {
  // All seven slots are filled whatever the count; the count alone decides how many are sent.
  GimpParam call[7];
  call[0].type = GIMP_PDB_INT32;
  call[0].data.d_int32 = params[2].data.d_int32;
  call[1].type = GIMP_PDB_IMAGE;
  call[1].data.d_image = params[3].data.d_image;
  call[2].type = GIMP_PDB_DRAWABLE;
  call[2].data.d_drawable = params[4].data.d_int32;
  call[3].type = GIMP_PDB_FLOAT;
  // A non-zero flag wins over the temperature given in params[5].
  call[3].data.d_float = params[8].data.d_int32 ? std::nan("") : params[5].data.d_float;
  call[4].type = GIMP_PDB_INT32;
  call[4].data.d_int32 = params[6].data.d_int32;
  call[5].type = GIMP_PDB_INT32;
  call[5].data.d_int32 = params[7].data.d_int32;
  call[6].type = GIMP_PDB_INT32;
  // No parameter feeds the seventh argument: it is a fixed 0, sent only when the count is 7.
  call[6].data.d_int32 = 0;

  // Keeps the call within the array: 9 becomes 7 and -2 becomes 0. A count of 3 sends the run
  // mode, image and drawable.
  const gint count = CLAMP(params[1].data.d_int32, 0, 7);
  gint n_answers = 0;
  GimpParam* answers = gimp_run_procedure2("quorvant-temperature", &n_answers, count, call);
  // -1 stands for no answer at all, as no GimpPDBStatusType value is negative.
  const gint status = n_answers > 0 ? answers[0].data.d_status : -1;
  // Static so that the text stays valid after run() returns; the next call frees it, and g_free
  // accepts the initial null.
  static gchar* message = nullptr;
  g_free(message);
  // Copied before the answers are destroyed, as the string belongs to them. A second value that is
  // not a string, or is null, gives "".
  message = g_strdup(n_answers > 1 && answers[1].type == GIMP_PDB_STRING && answers[1].data.d_string
                         ? answers[1].data.d_string
                         : "");
  gimp_destroy_params(answers, n_answers);

  // Reports this helper's own success even when the called procedure refused; the refusal travels
  // in values[1], so the calling script gets it as data and not as an error.
  values[0].type = GIMP_PDB_STATUS;
  values[0].data.d_status = GIMP_PDB_SUCCESS;
  values[1].type = GIMP_PDB_INT32;
  values[1].data.d_int32 = status;
  values[2].type = GIMP_PDB_STRING;
  values[2].data.d_string = message;
  *nreturn_vals = 3;
  *return_vals = values;
}

}  // namespace

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, query, run};

MAIN()
