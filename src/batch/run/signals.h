// SPDX-License-Identifier: GPL-3.0-or-later
// The signal watcher, and the partial results it removes: a temporary file
// is registered here while it exists, and claimed under the same lock.
#pragma once

#include <signal.h>

#include <string>

#include "batch/run/batch.h"

// Runs in a thread of its own until one of `signals` arrives, then cleans up
// after `batch` and ends the process; `batch` must live until then.
void watch_signals(sigset_t signals, Batch& batch);
void claim(Batch& batch, Entry& entry);
int open_partial(Batch& batch, Entry& entry, std::string* why);
