// SPDX-License-Identifier: GPL-3.0-or-later
// What the GIMP 3 dialog shows beyond the names, labels and steps of
// controls.h: the size its preview asks for on first opening.
#pragma once

// The preview's first size in pixels, or the previewed area's where that is
// smaller; it grows with the dialog.
constexpr int PREVIEW_FIRST_WIDTH = 480;
constexpr int PREVIEW_FIRST_HEIGHT = 360;
