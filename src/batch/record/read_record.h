// SPDX-License-Identifier: GPL-3.0-or-later
// The record an earlier run left with a file: in its XMP (a JPEG's extended
// part too), in an XCF's parasites, or in its sidecar. Only the file's
// metadata is read, never its pixels.
#pragma once

#include <string>

#include "batch/record/result_record.h"

bool earlier_record(const std::string& path, ResultRecord* record);
