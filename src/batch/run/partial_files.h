// SPDX-License-Identifier: GPL-3.0-or-later
// Results reach their names in one step, so a name holds either what was
// there before or a whole result, never part of one. Until then a result is
// a partial file beside its name, which only this command makes and only
// this command removes.
//
// A partial's name is ".quorvant-partial-", a random part, and a check
// made from that part and the file itself (its device, its inode, its
// owner): a file of the user's that happens to have such a name, a copy or
// a hard link of a partial, is not one, and nothing that is not provably a
// partial of ours is ever removed.
#pragma once

#include <ctime>
#include <string>

// A new empty file, readable only by us, beside `final_path` in the same
// folder (hence the same file system), held locked while its descriptor is
// open; returns the descriptor, or -1.
int create_temp_beside(const std::string& final_path, std::string* temp_path, std::string* why);

// True when `name` in the folder open as `folder_fd` is a partial this
// command made (whether its writer still runs or not).
bool is_our_partial(int folder_fd, const std::string& name);

// Removes the partial results in `folder` that a run killed outright left
// behind: ours, unlocked (their writer gone) and last written before
// `run_start`. Never anything else. Returns how many.
size_t remove_stale_partials(const std::string& folder, time_t run_start);

// Gives `temp` the name `final_path`. Unless `replace`, an existing name is
// left alone and the call fails with *taken set: two runs can never both
// believe they wrote the same result.
bool claim_result(const std::string& temp, const std::string& final_path, bool replace, bool* taken,
                  std::string* why);
