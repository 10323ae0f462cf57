// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/refuse.h"

// Translates between the plug-in's refusal rules and GIMP: facts_of collects what GIMP knows of a
// drawable, and outcome_of turns the resulting refusal into a PDB status with its message. No
// refusal becomes a success with a null message.
Outcome outcome_of(const Refusal& refusal) {
  switch (refusal.status) {
    case RefusalStatus::CallingError:
      return {GIMP_PDB_CALLING_ERROR, refusal.message};
    case RefusalStatus::ExecutionError:
      return {GIMP_PDB_EXECUTION_ERROR, refusal.message};
    case RefusalStatus::None:
      break;
  }
  return {GIMP_PDB_SUCCESS, nullptr};
}

DrawableFacts facts_of(gint32 drawable_id) {
  DrawableFacts facts{};
  facts.exists = gimp_item_is_valid(drawable_id) && gimp_item_is_drawable(drawable_id);
  // The queries below need a real drawable; otherwise their facts stay zero.
  if (!facts.exists) return facts;
  facts.is_layer_mask = gimp_item_is_layer_mask(drawable_id);
  facts.is_channel = gimp_item_is_channel(drawable_id);
  facts.is_group = gimp_item_is_group(drawable_id);
  facts.is_gray = gimp_drawable_is_gray(drawable_id);
  facts.is_indexed = gimp_drawable_is_indexed(drawable_id);
  facts.is_rgb = gimp_drawable_is_rgb(drawable_id);
  facts.bytes_per_pixel = gimp_drawable_bpp(drawable_id);
  return facts;
}
