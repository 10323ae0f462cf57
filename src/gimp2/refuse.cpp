// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/refuse.h"

#include <libintl.h>

namespace {

// GIMP 2.10's own catalogue, which holds the words of its PDB.
constexpr char GIMP_TEXT_DOMAIN[] = "gimp20";

// True when GIMP's "Lock pixels" holds the item, its own or that of a
// group it lies in: GIMP's filters refuse both.
bool content_locked(gint32 item_id) {
  for (gint32 item = item_id; item > 0; item = gimp_item_get_parent(item))
    if (gimp_item_get_lock_content(item)) return true;
  return false;
}

// GIMP's sentence `msgid` about the item, in the user's language as GIMP's
// catalogue has it, with the item's name and id put in as GIMP puts them.
std::string in_gimp_words(const char* msgid, gint32 item_id) {
  bindtextdomain(GIMP_TEXT_DOMAIN, gimp_locale_directory());
  bind_textdomain_codeset(GIMP_TEXT_DOMAIN, "UTF-8");
  gchar* name = gimp_item_get_name(item_id);
  gchar* text = g_strdup_printf(dgettext(GIMP_TEXT_DOMAIN, msgid), name, item_id);
  std::string words = text;
  g_free(text);
  g_free(name);
  return words;
}

}  // namespace

Outcome outcome_of(const Refusal& refusal) {
  switch (refusal.status) {
    case RefusalStatus::CallingError:
      return {GIMP_PDB_CALLING_ERROR, refusal.message};
    case RefusalStatus::ExecutionError:
      return {GIMP_PDB_EXECUTION_ERROR, refusal.message};
    case RefusalStatus::None:
      break;
  }
  return {GIMP_PDB_SUCCESS, {}};
}

DrawableFacts facts_of(gint32 drawable_id) {
  DrawableFacts facts{};
  facts.exists = gimp_item_is_valid(drawable_id) && gimp_item_is_drawable(drawable_id);
  if (!facts.exists) return facts;
  facts.is_layer_mask = gimp_item_is_layer_mask(drawable_id);
  facts.is_channel = gimp_item_is_channel(drawable_id);
  facts.is_group = gimp_item_is_group(drawable_id);
  facts.is_gray = gimp_drawable_is_gray(drawable_id);
  facts.is_indexed = gimp_drawable_is_indexed(drawable_id);
  facts.is_rgb = gimp_drawable_is_rgb(drawable_id);
  facts.content_locked = content_locked(drawable_id);
  return facts;
}

Outcome drawable_outcome(gint32 drawable_id, DrawableUse use) {
  const Refusal refusal = drawable_refusal(facts_of(drawable_id), use);
  Outcome outcome = outcome_of(refusal);
  if (refusal.in_gimp_words) outcome.message = in_gimp_words(refusal.message, drawable_id);
  return outcome;
}
