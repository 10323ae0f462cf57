// SPDX-License-Identifier: GPL-3.0-or-later
// Unsigned numbers of 1 to 8 bytes in either byte order, and a cursor that
// reads them without ever passing the end of its bytes: the one reader and
// writer of the binary fields of every format here (PNG, JPEG and XCF are
// big-endian, WebP little-endian, TIFF either).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class ByteOrder { Big, Little };

// The `width` bytes at `at`, which the caller has made sure are there.
uint64_t number_at(std::string_view bytes, size_t at, int width, ByteOrder order);

// `value` as `width` bytes.
std::string number_bytes(uint64_t value, int width, ByteOrder order);

struct ByteCursor {
  std::string_view bytes;
  size_t at = 0;
  ByteOrder order = ByteOrder::Big;

  size_t left() const { return at <= bytes.size() ? bytes.size() - at : 0; }
  // Each is false, and moves nothing, when the bytes end first.
  bool number(int width, uint64_t* value);
  bool take(size_t count, std::string_view* taken);
  bool skip(size_t count);
};
