// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/record_beside.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "batch/formats/byte_source.h"
#include "batch/record/sidecar.h"
#include "batch/record/xmp_record.h"
#include "batch/run/files.h"
#include "batch/run/naming.h"
#include "batch/run/partial_files.h"

namespace {

// A sidecar this command wrote: a record that names the result it speaks for.
bool sidecar_is_ours(const std::string& path) {
  ByteSource file;
  std::string why;
  ResultRecord record;
  // The size test comes first so that the 65536 bytes read below cover the whole file; anything
  // larger is taken for someone else's.
  return file_source(path, &file, &why) && file.size < 65536 &&
         record_in_xmp(source_start(file, 65536), &record) && record.result.known();
}

// Replaces `path` in one step through a partial; on failure the partial is removed and `path`
// keeps what it had.
bool write_small_file_beside(Batch& batch, Entry& entry, const std::string& path,
                             const std::string& text, std::string* why) {
  int fd;
  {
    // Creating the partial and noting its name happen under one lock, so no holder of the lock
    // finds it on disk but missing from entry.temp.
    std::lock_guard<std::mutex> hold(batch.lock);
    std::string temp;
    fd = create_temp_beside(path, &temp, why);
    if (fd < 0) return false;
    entry.temp = temp;
  }
  bool ok = copy_attributes(fd, "", why);
  // A write may take only part of the text: after 100 of 250 bytes, the next pass offers the
  // remaining 150.
  for (size_t written = 0; ok && written < text.size();) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    ok = n > 0;
    if (ok) written += size_t(n);
  }
  // Read before close(), which may change errno; a message from copy_attributes is kept.
  if (!ok && why->empty()) *why = errno_text(errno);
  ok = ok && finish_file(fd, why);
  close(fd);
  std::lock_guard<std::mutex> hold(batch.lock);
  bool taken = false;
  ok = ok && claim_result(entry.temp, path, true, &taken, why);
  if (!ok) unlink(entry.temp.c_str());
  entry.temp.clear();
  return ok;
}

}  // namespace

void write_record_beside(Batch& batch, Entry& entry) {
  const std::string path = sidecar_path(entry.output);
  struct stat info;
  std::string why;
  ContentIdentity result;
  std::string note;
  // lstat makes even a dangling link count as present.
  if (lstat(path.c_str(), &info) == 0 && !sidecar_is_ours(path))
    note = " (it carries no record of this run: " + printable(path) + " is not this command's)";
  else if (!content_identity_of(entry.output, &result, &why) ||
           !write_small_file_beside(batch, entry, path, sidecar_packet(entry.record, result), &why))
    note = " (it carries no record of this run: " + printable(path) +
           " could not be written: " + why + ")";
  if (note.empty()) return;
  std::lock_guard<std::mutex> hold(batch.lock);
  entry.note += note;
}
