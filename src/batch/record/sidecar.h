// SPDX-License-Identifier: GPL-3.0-or-later
// A result's record beside it, in an XMP sidecar file NAME.EXT.xmp, for a
// result whose format has no place for XMP (a BMP, say) or whose own XMP
// cannot take the record. The sidecar names the result it speaks for by
// its size and SHA-256: one whose result was changed or replaced since
// speaks for nothing.
#pragma once

#include <string>

#include "batch/record/result_record.h"

std::string sidecar_path(const std::string& result);

// The record the sidecar of `result` holds for `result` as it is now.
bool sidecar_record(const std::string& result, ResultRecord* record);

// The packet a sidecar holds: `record`, for the result `result_identity`.
std::string sidecar_packet(ResultRecord record, const ContentIdentity& result_identity);
