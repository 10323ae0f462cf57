// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/byte_order.h"

uint64_t number_at(std::string_view bytes, size_t at, int width, ByteOrder order) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    // Visits the most significant byte first in either order, so each step shifts and adds: bytes
    // 01 02 give 258 as Big and 513 as Little.
    const size_t index = at + size_t(order == ByteOrder::Big ? i : width - 1 - i);
    value = value << 8 | static_cast<unsigned char>(bytes[index]);
  }
  return value;
}

std::string number_bytes(uint64_t value, int width, ByteOrder order) {
  std::string out(size_t(width), '\0');
  for (int i = 0; i < width; ++i) {
    // Byte i of the value, counted from the least significant, goes here: 258 in two bytes is 02
    // 01 as Little. Bits above `width` bytes are dropped.
    const size_t index = size_t(order == ByteOrder::Little ? i : width - 1 - i);
    out[index] = char((value >> (8 * i)) & 0xff);
  }
  return out;
}

bool ByteCursor::number(int width, uint64_t* value) {
  if (left() < size_t(width)) return false;
  *value = number_at(bytes, at, width, order);
  at += size_t(width);
  return true;
}

// `taken` is a view into the cursor's bytes, not a copy, so it lasts only as long as they do.
bool ByteCursor::take(size_t count, std::string_view* taken) {
  if (left() < count) return false;
  *taken = bytes.substr(at, count);
  at += count;
  return true;
}

bool ByteCursor::skip(size_t count) {
  if (left() < count) return false;
  at += count;
  return true;
}
