// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/record/sidecar.h"

#include "batch/formats/byte_source.h"
#include "batch/record/xmp_record.h"

namespace {

// A sidecar of ours is one description; a larger file is not ours.
constexpr size_t LARGEST_SIDECAR = 64 * 1024;

}  // namespace

std::string sidecar_path(const std::string& result) { return result + ".xmp"; }

// *record is written only when every check passes; otherwise it stays untouched.
bool sidecar_record(const std::string& result, ResultRecord* record) {
  ByteSource file;
  std::string why;
  if (!file_source(sidecar_path(result), &file, &why) || file.size > LARGEST_SIDECAR) return false;
  ResultRecord read;
  ContentIdentity now;
  // The checks run in this order so that the result, which may be large, is hashed only once the
  // sidecar has yielded a record with a known identity to compare.
  return record_in_xmp(source_start(file, LARGEST_SIDECAR), &read) && read.result.known() &&
         content_identity_of(result, &now, &why) && same_content(now, read.result) &&
         (*record = read, true);
}

// The record is taken by value, so setting its result leaves the caller's copy alone.
std::string sidecar_packet(ResultRecord record, const ContentIdentity& result_identity) {
  record.result = result_identity;
  std::string packet;
  xmp_with_record("", record, &packet);
  return packet;
}
