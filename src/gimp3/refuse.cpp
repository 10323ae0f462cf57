// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/refuse.h"

// Translates between GIMP's objects and the shell core's checks: drawables become a count and a
// set of flags, and a refusal becomes a status with an error message.
GimpValueArray* refuse(GimpProcedure* procedure, const Refusal& refusal) {
  GError* error = g_error_new_literal(GIMP_PLUG_IN_ERROR, 0, refusal.message);
  // The return values take ownership of the error, so it is not freed here.
  return gimp_procedure_new_return_values(procedure,
                                          refusal.status == RefusalStatus::CallingError
                                              ? GIMP_PDB_CALLING_ERROR
                                              : GIMP_PDB_EXECUTION_ERROR,
                                          error);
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
  return facts;
}

Refusal drawables_refusal(GimpDrawable** drawables) {
  // The array ends with a null pointer; a null array counts as zero drawables.
  int count = 0;
  while (drawables && drawables[count]) ++count;
  const Refusal by_count = drawable_count_refusal(count);
  // A null message means no refusal. The first drawable is looked at only after the count has been
  // accepted.
  if (by_count.message) return by_count;
  return drawable_refusal(facts_of(drawables[0]));
}
