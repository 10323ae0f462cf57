// SPDX-License-Identifier: GPL-3.0-or-later
// A chart for the dialogs' picker: patches of one colour each, neighbours
// always different, among them a grey with a cast the model made at a
// known setting and a green-tinted grey that no angle can fully neutralise.
#pragma once

#include <cstdint>
#include <vector>

#include "color/transform.h"
#include "fixtures.h"

struct NeutralChart {
  static constexpr int PATCH_WIDTH = 40;
  static constexpr int PATCH_HEIGHT = 45;
  int columns = 0, rows = 0;
  Fixture image;  // RGB
  // Patches by column and row.
  int grey_column = 0, grey_row = 0;
  int green_column = 0, green_row = 0;
  // Where a patch's middle lies in the image.
  int middle_x(int column) const { return column * PATCH_WIDTH + PATCH_WIDTH / 2; }
  int middle_y(int row) const { return row * PATCH_HEIGHT + PATCH_HEIGHT / 2; }
};

// The grey patch is grey 128 cast by the model at (cast_t, cast_angle);
// the green one is (110, 140, 110).
inline NeutralChart make_neutral_chart(int columns, int rows, int grey_column, int grey_row,
                                       int green_column, int green_row, double cast_t,
                                       int cast_angle) {
  NeutralChart chart;
  chart.columns = columns;
  chart.rows = rows;
  chart.grey_column = grey_column;
  chart.grey_row = grey_row;
  chart.green_column = green_column;
  chart.green_row = green_row;
  const int width = columns * NeutralChart::PATCH_WIDTH;
  const int height = rows * NeutralChart::PATCH_HEIGHT;
  chart.image = {width, height, 3, std::vector<unsigned char>(size_t(width) * height * 3)};
  const uint8_t grey[3] = {128, 128, 128};
  uint8_t cast_grey[3];
  transform_pixel(grey, cast_grey, make_chroma_shift(cast_angle), cast_t, 0);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      // Strongly coloured patches, different from their neighbours.
      const unsigned n = unsigned(row * columns + column) * 2654435761u;
      uint8_t colour[3] = {uint8_t(40 + (n >> 8) % 176), uint8_t(40 + (n >> 16) % 176),
                           uint8_t(40 + (n >> 24) % 176)};
      if (row == grey_row && column == grey_column)
        for (int c = 0; c < 3; ++c) colour[c] = cast_grey[c];
      if (row == green_row && column == green_column) {
        colour[0] = 110, colour[1] = 140, colour[2] = 110;
      }
      for (int y = 0; y < NeutralChart::PATCH_HEIGHT; ++y)
        for (int x = 0; x < NeutralChart::PATCH_WIDTH; ++x) {
          const size_t at = (size_t(row * NeutralChart::PATCH_HEIGHT + y) * width +
                             size_t(column * NeutralChart::PATCH_WIDTH + x)) *
                            3;
          for (int c = 0; c < 3; ++c) chart.image.bytes[at + c] = colour[c];
        }
    }
  return chart;
}

// The cast of one of the chart's patches (they are one colour throughout):
// B - Y and R - Y.
struct PatchCast {
  double u, v;
};
inline PatchCast patch_cast(const NeutralChart& chart, int column, int row) {
  const size_t at =
      (size_t(chart.middle_y(row)) * chart.image.width + size_t(chart.middle_x(column))) * 3;
  const unsigned char* p = &chart.image.bytes[at];
  const double y = KR * p[0] + KG * p[1] + KB * p[2];
  return {p[2] - y, p[0] - y};
}
