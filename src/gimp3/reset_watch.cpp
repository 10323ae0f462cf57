// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/reset_watch.h"

#include <libintl.h>

namespace {

// GIMP's Reset button opens a popover whose two buttons reset the config.
// GIMP makes the popover on the first press, keeps it to itself, and hands
// it the focus: that is where its buttons are found.
constexpr char GIMP_LIBGIMP_DOMAIN[] = "gimp30-libgimp";
constexpr char HOOKED[] = "quorvant-reset-hooked";

struct ResetWatch {
  void (*done)(gpointer);
  gpointer data;
  GtkWidget* reset = nullptr;  // GIMP's Reset button
};

void chosen(GtkButton*, ResetWatch* watch) { watch->done(watch->data); }

void hook_buttons(GtkWidget* widget, gpointer watch) {
  if (GTK_IS_BUTTON(widget) && !g_object_get_data(G_OBJECT(widget), HOOKED)) {
    g_object_set_data(G_OBJECT(widget), HOOKED, widget);
    // After GIMP's own handler: the config is reset by then.
    g_signal_connect_after(widget, "clicked", G_CALLBACK(chosen), watch);
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_foreach(GTK_CONTAINER(widget), hook_buttons, watch);
}

void focus_set(GtkWindow*, GtkWidget* focus, ResetWatch* watch) {
  GtkWidget* popover = focus ? gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER) : nullptr;
  if (!popover || gtk_popover_get_relative_to(GTK_POPOVER(popover)) != watch->reset) return;
  hook_buttons(popover, watch);
  // Tests wait on this before they choose.
  g_debug("reset offered");
}

// The label GIMP's Reset button holds beside its arrow, in GIMP's words.
bool holds_reset_label(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget))
    return g_strcmp0(gtk_label_get_label(GTK_LABEL(widget)),
                     dgettext(GIMP_LIBGIMP_DOMAIN, "_Reset")) == 0;
  bool found = false;
  if (GTK_IS_CONTAINER(widget))
    gtk_container_foreach(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer any) {
          bool* seen = static_cast<bool*>(any);
          *seen = *seen || holds_reset_label(child);
        },
        &found);
  return found;
}

void find_reset_button(GtkWidget* widget, gpointer any) {
  auto* watch = static_cast<ResetWatch*>(any);
  if (GTK_IS_BUTTON(widget)) {
    if (!watch->reset && holds_reset_label(widget)) watch->reset = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), find_reset_button, watch);
}

}  // namespace

bool watch_reset(GimpProcedureDialog* dialog, void (*done)(gpointer), gpointer data) {
  auto* watch = new ResetWatch{done, data};
  g_object_set_data_full(G_OBJECT(dialog), "quorvant-reset-watch", watch,
                         [](gpointer any) { delete static_cast<ResetWatch*>(any); });
  find_reset_button(GTK_WIDGET(dialog), watch);
  if (!watch->reset) return false;
  g_signal_connect(dialog, "set-focus", G_CALLBACK(focus_set), watch);
  return true;
}
