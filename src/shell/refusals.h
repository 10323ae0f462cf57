// SPDX-License-Identifier: GPL-3.0-or-later
// Which drawables the adjustment refuses, and the words both GIMP plug-ins
// give for it. The shells ask GIMP and pass the answers in.
#pragma once

enum class RefusalStatus { None, CallingError, ExecutionError };

struct Refusal {
  RefusalStatus status;
  const char* message;  // nullptr exactly when status is None; in the user's language
};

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
  // Bytes per pixel as the shell will read it, or 0 where the host converts
  // any precision to the model's 8 bits (GIMP 3's GeglBuffer does).
  int bytes_per_pixel;
};

// A layer group is refused because its pixels are made from its layers:
// GIMP does not merge a shadow into it, and success would be reported for
// nothing. A drawable GIMP 2.10 hands over in more than 8 bits is refused,
// since the model's arithmetic is defined on 8-bit values.
Refusal drawable_refusal(const DrawableFacts& drawable);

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
