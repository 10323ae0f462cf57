// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/refusals.h"

#include "color/light.h"
#include "core/i18n.h"

// The first test that matches decides the sentence, so the order matters: existence, then the kind
// of item, then its colour mode, and the pixel lock last.
Refusal drawable_refusal(const DrawableFacts& drawable, DrawableUse use) {
  constexpr RefusalStatus EXECUTION = RefusalStatus::ExecutionError;
  if (!drawable.exists)
    return {RefusalStatus::CallingError,
            _("Color temperature needs a drawable to work on, and the one given does not exist.")};
  // GIMP counts a layer mask as a kind of channel too, so this test must come before the channel's
  // or a mask would be called a channel.
  if (drawable.is_layer_mask)
    return {EXECUTION,
            _("Color temperature works on layers; the selected drawable is a layer mask.")};
  if (drawable.is_channel)
    return {EXECUTION, _("Color temperature works on layers; the selected drawable is a channel.")};
  if (drawable.is_group)
    return {EXECUTION,
            _("Color temperature works on single layers; the selected layer is a layer group. "
              "Select one of its layers.")};
  if (drawable.is_gray)
    return {EXECUTION, _("Color temperature works on RGB layers; the selected layer is grayscale. "
                         "Convert the image to RGB first (Image > Mode > RGB).")};
  if (drawable.is_indexed)
    return {EXECUTION, _("Color temperature works on RGB layers; the selected layer is indexed. "
                         "Convert the image to RGB first (Image > Mode > RGB).")};
  // Catches whatever is neither gray, indexed nor RGB, for which there is no particular advice to
  // give.
  if (!drawable.is_rgb) return {EXECUTION, _("Color temperature works on RGB layers only.")};
  // A finder (DrawableUse::Read) passes on locked pixels. The message is a bare id without _(),
  // its %s and %d still unfilled; the true sets in_gimp_words.
  if (use == DrawableUse::Change && drawable.content_locked)
    return {EXECUTION, GIMP_CONTENT_LOCKED, true};
  return NO_REFUSAL;
}

Refusal drawable_count_refusal(int count) {
  // Both wrong counts are the caller's mistake, each with its own sentence. A count of 1 says
  // nothing yet about what the drawable is.
  if (count == 0)
    return {RefusalStatus::CallingError,
            _("Color temperature needs a drawable to work on, and none was given.")};
  if (count > 1)
    return {RefusalStatus::CallingError,
            _("Color temperature works on one drawable at a time; select just one.")};
  return NO_REFUSAL;
}

Refusal no_display_refusal() {
  return {RefusalStatus::ExecutionError,
          _("Color temperature needs a display for its dialog; run it non-interactively instead.")};
}

Refusal out_of_range_refusal() {
  return {RefusalStatus::CallingError, _("Color temperature got settings outside their ranges.")};
}

Refusal point_outside_refusal() {
  return {RefusalStatus::CallingError, _("The neutral point lies outside the drawable.")};
}

// An execution error, unlike a point outside the drawable: the call was well formed, and only the
// pixels it led to cannot be used.
Refusal nothing_to_sample_refusal() {
  return {RefusalStatus::ExecutionError,
          _("Every pixel around the neutral point is clipped: there is no colour to read there, "
            "and nothing was changed.")};
}

// The sentence below names the range.
static_assert(LIGHT_KELVIN_MIN == 1667 && LIGHT_KELVIN_MAX == 25000);

Refusal kelvin_refusal() {
  return {RefusalStatus::CallingError,
          _("A light's temperature is 0 for daylight, or from 1667 to 25000 kelvin.")};
}

// The pointer is kept, not the text, so the reason must outlive the Refusal. It has to be in the
// user's language already, since in_gimp_words stays false.
Refusal auto_declined_refusal(const char* reason) {
  return {RefusalStatus::ExecutionError, reason};
}
