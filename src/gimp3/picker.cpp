// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/picker.h"

#include <string>

#include "color/neutral.h"
#include "core/neutral_controls.h"
#include "gimp3/cast_read.h"
#include "shell/auto_verdict.h"
#include "shell/neutral_log.h"
#include "shell/refusals.h"
#include "shell/remaining_cast.h"
#include "shell/sample_size.h"

namespace {

// State shared by the signal handlers of one dialog. The drawable, preview and line are borrowed
// and the picker belongs to its container; only the two cursors hold references of their own,
// which free_controls gives back.
struct NeutralControls {
  GimpDrawable* drawable;
  GimpPreview* preview;
  SettingLine* line;
  GtkWidget* picker = nullptr;
  GdkCursor* crosshair = nullptr;
  GdkCursor* preview_cursor = nullptr;  // the preview's own, while the picker is on
};

// Called by GObject when the dialog that holds the data goes away. Either cursor may still be
// null, for instance when the picker was never switched on.
void free_controls(gpointer data) {
  auto* controls = static_cast<NeutralControls*>(data);
  if (controls->crosshair) g_object_unref(controls->crosshair);
  if (controls->preview_cursor) g_object_unref(controls->preview_cursor);
  delete controls;
}

// Sets the setting that removes `cast` on the config and says what is left;
// returns the line shown.
std::string apply_cast(NeutralControls* controls, const Cast& cast, NeutralSetting* setting) {
  *setting = setting_for_cast(cast, current_angle(controls->line));
  // The text depends on both the cast and the setting just solved for it, so the setting has to be
  // stored first.
  const std::string line = remaining_cast_text(cast, *setting);
  apply_found_setting(controls->line, *setting, line);
  return line;
}

// The radius the dialog's "Sample average" row asks for: 0, one pixel,
// while it is off.
int chosen_radius(const SettingLine* line) {
  // These are gboolean and gint, not bool, because g_object_get writes a whole int through each
  // pointer.
  gboolean average = TRUE;
  gint radius = RADIUS_DEFAULT;
  g_object_get(line->config, SAMPLE_AVERAGE_NAME, &average, SAMPLE_RADIUS_NAME, &radius, nullptr);
  // With the row off and a stored radius of 3, the pair is {0, 3} and the result 0. The stored
  // radius is not changed, so it applies again once the row is switched on.
  return sampled_radius({average ? 1 : 0, radius});
}

// Expects drawable coordinates already inside the drawable, which press_in_preview checks. The
// radius is read at each pick, so a changed sample size counts from the next click.
void pick_at(NeutralControls* controls, int x, int y) {
  const CastSample sample =
      sample_drawable(controls->drawable, x, y, chosen_radius(controls->line));
  // Nothing usable under the pointer: only the line changes, and the sliders keep their values.
  if (sample.pixels == 0) {
    const char* message = nothing_to_sample_refusal().message;
    say(controls->line, message);
    g_debug("picked (%d, %d): %s", x, y, message);
    return;
  }
  NeutralSetting setting;
  const std::string line = apply_cast(controls, sample.cast, &setting);
  g_debug("%s", picked_log_line(x, y, setting, line).c_str());
}

// The preview area draws the previewed rectangle in its middle when it is
// larger than the rectangle (a small drawable), at its origin otherwise.
gboolean press_in_preview(GtkWidget* area, GdkEventButton* event, NeutralControls* controls) {
  // GDK reports double and triple clicks as further event types, so comparing with
  // GDK_BUTTON_PRESS ignores those extra events. FALSE leaves the event to the preview's usual
  // handling.
  if (event->type != GDK_BUTTON_PRESS || event->button != 1 ||
      !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(controls->picker)))
    return FALSE;
  GtkAllocation allocation;
  gtk_widget_get_allocation(area, &allocation);
  gint width = 0, height = 0;
  gimp_preview_get_size(controls->preview, &width, &height);
  // Takes off the margin around a centred rectangle. In an area 400 wide showing a rectangle 100
  // wide the margin is 150, so a press at 160 is column 10.
  const gint column = static_cast<gint>(event->x) - (allocation.width - width) / 2;
  const gint row = static_cast<gint>(event->y) - (allocation.height - height) / 2;
  // Taken on the preview rather than passed on to it: while picking, a
  // press does not start scrolling.
  if (column < 0 || row < 0 || column >= width || row >= height) return TRUE;
  gint x = 0, y = 0;
  // Turns the position within the shown rectangle into drawable coordinates, which are checked
  // against the drawable before pick_at uses them.
  gimp_preview_untransform(controls->preview, column, row, &x, &y);
  if (x >= 0 && y >= 0 && x < gimp_drawable_get_width(controls->drawable) &&
      y < gimp_drawable_get_height(controls->drawable))
    pick_at(controls, x, y);
  return TRUE;
}

// Runs for both directions of the toggle. Until the preview area is realized it has no GdkWindow,
// so there is no cursor to change.
void picker_toggled(GtkToggleButton* picker, NeutralControls* controls) {
  GdkWindow* window = gtk_widget_get_window(gimp_preview_get_area(controls->preview));
  if (!window) return;
  if (gtk_toggle_button_get_active(picker)) {
    // GDK returns the window's cursor without giving away a reference. One is taken here so that
    // the cursor outlives its replacement by the crosshair, and the one kept from an earlier
    // switch-on is dropped first.
    if (controls->preview_cursor) g_object_unref(controls->preview_cursor);
    controls->preview_cursor = gdk_window_get_cursor(window);
    if (controls->preview_cursor) g_object_ref(controls->preview_cursor);
    // Made at the first switch-on and reused until free_controls releases it.
    if (!controls->crosshair)
      controls->crosshair =
          gdk_cursor_new_for_display(gdk_window_get_display(window), GDK_CROSSHAIR);
    gdk_window_set_cursor(window, controls->crosshair);
  } else {
    // A null cursor is valid here: the window then goes back to using its parent's.
    gdk_window_set_cursor(window, controls->preview_cursor);
  }
}

// Auto sets only a cast a light can cause; otherwise the sliders stay and
// the line says why.
void auto_clicked(GtkButton* /*button*/, NeutralControls* controls) {
  // The monotonic clock counts microseconds, so a difference of 2500 is logged as 2.5
  // milliseconds. The span covers both the estimate and the verdict.
  const gint64 start = g_get_monotonic_time();
  int width = 0, height = 0;
  // The width and height are filled in only for the log lines; run_auto calls the same function
  // without them.
  const CastEstimate estimate = estimate_drawable(controls->drawable, &width, &height);
  const AutoOutcome outcome = auto_outcome(estimate, current_angle(controls->line));
  const double milliseconds = static_cast<double>(g_get_monotonic_time() - start) / 1000;
  if (outcome.accepted()) {
    apply_found_setting(controls->line, outcome.setting, outcome.line);
    g_debug("%s",
            auto_log_line(width, height, milliseconds, outcome.setting, outcome.line).c_str());
  } else {
    say(controls->line, outcome.line);
    g_debug("%s", auto_declined_log_line(width, height, milliseconds, outcome.line).c_str());
  }
}

}  // namespace

void add_neutral_controls(GimpProcedureDialog* dialog, GimpDrawable* drawable, GimpPreview* preview,
                          SettingLine* line) {
  auto* controls = new NeutralControls{drawable, preview, line};
  // From here the dialog owns the controls. The handlers below receive the bare pointer and must
  // not free it.
  g_object_set_data_full(G_OBJECT(dialog), "quorvant-neutral-controls", controls, free_controls);

  // Beside the preview's own "Preview" check box: the picker, then Auto.
  GtkWidget* preview_controls = gimp_preview_get_controls(preview);
  GtkWidget* button = gtk_button_new_with_mnemonic(_(AUTO_LABEL));
  gimp_help_set_help_data(button, _(AUTO_TOOLTIP), nullptr);
  // Widgets packed from the end line up backwards: Auto goes in first and takes the outer place,
  // and the picker packed after it lands before it.
  gtk_box_pack_end(GTK_BOX(preview_controls), button, FALSE, FALSE, 0);
  g_signal_connect(button, "clicked", G_CALLBACK(auto_clicked), controls);

  controls->picker = gtk_toggle_button_new();
  GtkWidget* inside = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(
      GTK_BOX(inside),
      gtk_image_new_from_icon_name(GIMP_ICON_COLOR_PICKER_GRAY, GTK_ICON_SIZE_BUTTON), FALSE, FALSE,
      0);
  GtkWidget* label = gtk_label_new_with_mnemonic(_(PICKER_LABEL));
  // The label sits in a box inside the button, so its mnemonic has to be pointed at the button
  // explicitly.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), controls->picker);
  gtk_box_pack_start(GTK_BOX(inside), label, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(controls->picker), inside);
  gimp_help_set_help_data(controls->picker, _(PICKER_TOOLTIP), nullptr);
  gtk_box_pack_end(GTK_BOX(preview_controls), controls->picker, FALSE, FALSE, 0);
  g_signal_connect(controls->picker, "toggled", G_CALLBACK(picker_toggled), controls);
  g_signal_connect(gimp_preview_get_area(preview), "button-press-event",
                   G_CALLBACK(press_in_preview), controls);
  // Shows just the two new buttons, leaving the visibility of the preview's other controls as it
  // is.
  gtk_widget_show_all(button);
  gtk_widget_show_all(controls->picker);
}
