// SPDX-License-Identifier: GPL-3.0-or-later
// A result's record in its XMP packet: a description of our own namespace,
// found by that namespace whatever prefix a tool that rewrote the packet
// bound it to, as attributes or as elements, and replaced, never
// duplicated.
#pragma once

#include <string>

#include "batch/record/result_record.h"

constexpr char RECORD_NAMESPACE[] = "http://ns.quorvant.org/temperature/1.0/";
constexpr char RECORD_PREFIX[] = "quorvant";

// `existing` (a packet, or "" for none) with `record` in place of every
// property of our namespace it held; a packet of our own when `existing` is
// empty, written bare (without the packet wrapper, as a JPEG's extended
// part is) when `bare`. False, and nothing changed, when `existing` is not
// a packet whose XML can be read.
bool xmp_with_record(const std::string& existing, const ResultRecord& record, std::string* packet,
                     bool bare = false);

// `packet` with every property of our namespace taken out (a description
// left with nothing else, taken out whole).
bool xmp_without_record(const std::string& packet, std::string* out);

// The record a packet carries; false when it has none, when its fields are
// not all readable and in range, or when two of them disagree.
bool record_in_xmp(const std::string& packet, ResultRecord* record);
