// SPDX-License-Identifier: GPL-3.0-or-later
// Which drawables the adjustment refuses, and the words both GIMP plug-ins
// give for it. The shells ask GIMP and pass the answers in.
#pragma once

enum class RefusalStatus { None, CallingError, ExecutionError };

struct Refusal {
  RefusalStatus status;
  // nullptr exactly when status is None. Our words in the user's language,
  // or, where `in_gimp_words`, a message id of GIMP's own catalogue.
  const char* message;
  // The message is GIMP's sentence about the drawable (GIMP_CONTENT_LOCKED):
  // each shell looks it up in GIMP's text domain, not ours, and puts in the
  // drawable's name and id, so that the words are those GIMP itself gives.
  bool in_gimp_words = false;
};

// What GIMP's PDB says of an item whose pixels are locked, when a filter
// or a plug-in's merge is refused on it; the same message id in GIMP 2.10's
// catalogue (gimp20) and every GIMP 3's (gimp30). Its arguments are the
// item's name and id.
inline constexpr char GIMP_CONTENT_LOCKED[] =
    "Item '%s' (%d) cannot be modified because its contents are locked";

constexpr Refusal NO_REFUSAL = {RefusalStatus::None, nullptr};

// What GIMP says about the drawable a call names.
struct DrawableFacts {
  bool exists;  // GIMP resolves the identifier to a drawable
  bool is_layer_mask;
  bool is_channel;
  bool is_group;
  bool is_gray;
  bool is_indexed;
  bool is_rgb;
  // GIMP's "Lock pixels" holds it: its own, or that of a layer group it
  // lies in, as GIMP's filters see it. Not the alpha lock, which the
  // adjustment, keeping alpha, never runs into.
  bool content_locked;
};

// What a procedure does with the drawable: the adjustment changes its
// pixels, the finders only read them.
enum class DrawableUse { Change, Read };

// A layer group is refused because its pixels are made from its layers:
// GIMP does not merge a shadow into it, and success would be reported for
// nothing. No precision is refused: the model has a precise form for
// every precision above 8 bits (color/precise.h). A drawable to change
// whose pixels are locked is refused as GIMP's own filters refuse it, in
// GIMP's words: GIMP 2.10 and GIMP 3's transfer would have the merge
// refused and report success for nothing, GIMP 3's merge of the operation
// would write into it. What is no RGB layer is refused as that first,
// locked or not: unlocking it would not help.
Refusal drawable_refusal(const DrawableFacts& drawable, DrawableUse use);

// GIMP 3 passes the drawables as an array.
Refusal drawable_count_refusal(int count);

// An interactive run where no window can be opened.
Refusal no_display_refusal();

// Settings outside their ranges that reached the plug-in after GIMP's own
// checks (GIMP 3; GIMP 2.10 refuses these with the bare status).
Refusal out_of_range_refusal();

// A neutral point outside the drawable.
Refusal point_outside_refusal();
// A neutral point whose square holds only clipped pixels.
Refusal nothing_to_sample_refusal();

// A light's temperature between 0 (daylight) and the black bodies'
// range (light_kelvin_valid).
Refusal kelvin_refusal();

// Auto left the setting as it is: an execution error with the reason
// (auto_declined_text), as for a square of clipped pixels.
Refusal auto_declined_refusal(const char* reason);
