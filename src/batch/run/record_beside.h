// SPDX-License-Identifier: GPL-3.0-or-later
// A claimed result's record in its sidecar, where the result itself cannot
// hold it (see record/sidecar.h). A sidecar of that name that is not ours
// (another program's XMP sidecar, a file of the user's) is left alone, and
// the line says the result carries no record.
#pragma once

#include "batch/run/batch.h"

void write_record_beside(Batch& batch, Entry& entry);
