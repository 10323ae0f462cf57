// How many tiles the cache needs so that reading a whole rectangle and writing
// its shadow never thrashes: two tile rows or columns each way, plus slack.
#pragma once

inline unsigned long tile_cache_tiles(unsigned int width, unsigned int height,
                                      unsigned int tile_width, unsigned int tile_height) {
  const unsigned long rows = tile_height ? height / tile_height : 0;
  const unsigned long cols = tile_width ? width / tile_width : 0;
  const unsigned long by_rows = 2 * rows + 2;
  const unsigned long by_cols = 2 * cols + 2;
  return by_rows > by_cols ? by_rows : by_cols;
}
