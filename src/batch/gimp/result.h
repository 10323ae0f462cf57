// SPDX-License-Identifier: GPL-3.0-or-later
// What GIMP wrote for a job, given the input's XMP and the result's record,
// as the libvips route gives them: GIMP's own changes to the XMP on export
// are not kept, so that both routes carry the same metadata.
#pragma once

#include <string>

#include "batch/gimp/script.h"
#include "batch/record/tag_result.h"

// The bytes the result is to hold; false with the reason when GIMP's file
// cannot be read or the input's XMP cannot be kept. An XCF keeps its
// record in parasites, and its bytes as GIMP wrote them.
bool gimp_result_with_record(const BatchJob& job, const std::string& input,
                             const ResultRecord& record, std::string* bytes, Tagged* tagged,
                             std::string* why);
