// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/refuse.h"

#include <libintl.h>

namespace {

// The one catalogue of every GIMP 3.x, which holds the words of its PDB.
constexpr char GIMP_TEXT_DOMAIN[] = "gimp30";

GimpValueArray* refuse_with(GimpProcedure* procedure, RefusalStatus status, const char* message) {
  GError* error = g_error_new_literal(GIMP_PLUG_IN_ERROR, 0, message);
  return gimp_procedure_new_return_values(
      procedure,
      status == RefusalStatus::CallingError ? GIMP_PDB_CALLING_ERROR : GIMP_PDB_EXECUTION_ERROR,
      error);
}

// True when GIMP's "Lock pixels" holds the item, its own or that of a
// group it lies in: GIMP's filters refuse both.
bool content_locked(GimpItem* item) {
  for (; item; item = gimp_item_get_parent(item))
    if (gimp_item_get_lock_content(item)) return true;
  return false;
}

// GIMP's sentence `msgid` about the item, in the user's language as GIMP's
// catalogue has it, with the item's name and id put in as GIMP puts them.
gchar* in_gimp_words(const char* msgid, GimpItem* item) {
  bindtextdomain(GIMP_TEXT_DOMAIN, gimp_locale_directory());
  bind_textdomain_codeset(GIMP_TEXT_DOMAIN, "UTF-8");
  gchar* name = gimp_item_get_name(item);
  gchar* words = g_strdup_printf(dgettext(GIMP_TEXT_DOMAIN, msgid), name, gimp_item_get_id(item));
  g_free(name);
  return words;
}

}  // namespace

GimpValueArray* refuse(GimpProcedure* procedure, const Refusal& refusal) {
  return refuse_with(procedure, refusal.status, refusal.message);
}

DrawableFacts facts_of(GimpDrawable* drawable) {
  DrawableFacts facts{};
  facts.exists = true;
  facts.is_layer_mask = GIMP_IS_LAYER_MASK(drawable);
  facts.is_channel = GIMP_IS_CHANNEL(drawable);
  facts.is_group = gimp_item_is_group(GIMP_ITEM(drawable));
  facts.is_gray = gimp_drawable_is_gray(drawable);
  facts.is_indexed = gimp_drawable_is_indexed(drawable);
  facts.is_rgb = gimp_drawable_is_rgb(drawable);
  facts.content_locked = content_locked(GIMP_ITEM(drawable));
  return facts;
}

GimpValueArray* refuse_drawables(GimpProcedure* procedure, GimpDrawable** drawables,
                                 DrawableUse use) {
  int count = 0;
  while (drawables && drawables[count]) ++count;
  const Refusal by_count = drawable_count_refusal(count);
  if (by_count.message) return refuse(procedure, by_count);
  const Refusal refusal = drawable_refusal(facts_of(drawables[0]), use);
  if (!refusal.message) return nullptr;
  if (!refusal.in_gimp_words) return refuse(procedure, refusal);
  gchar* words = in_gimp_words(refusal.message, GIMP_ITEM(drawables[0]));
  GimpValueArray* refused = refuse_with(procedure, refusal.status, words);
  g_free(words);
  return refused;
}
