// The signal watcher, and the partial results it removes: a temporary file
// is registered here while it exists, and claimed under the same lock.
#pragma once

#include <signal.h>

#include <string>

#include "batch/run_state.h"

// The batch the signal watcher cleans up after; set once, before it starts.
extern Batch* the_batch;

void watch_signals(sigset_t signals);
void claim(Batch& batch, Entry& entry);
int open_partial(Batch& batch, Entry& entry, std::string* why);
