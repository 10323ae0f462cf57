// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// pread takes its own offset and leaves the descriptor's position alone, so reads do not disturb
// one another. Short reads continue; reaching the end before `count` is a failure.
bool read_at(int fd, uint64_t at, size_t count, std::string* bytes) {
  bytes->resize(count);
  for (size_t done = 0; done < count;) {
    const ssize_t n = pread(fd, bytes->data() + done, count - done, off_t(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// A failed fstat gives 0, after which the sources refuse any read of one byte or more.
uint64_t size_of(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && info.st_size > 0 ? uint64_t(info.st_size) : 0;
}

}  // namespace

ByteSource memory_source(std::string_view data) {
  ByteSource source;
  source.size = data.size();
  source.read = [data](uint64_t at, size_t count, std::string* bytes) {
    // Compared by subtraction because at + count could wrap. With 10 bytes, at 8 and count 3, 3 >
    // 2 fails.
    if (at > data.size() || count > data.size() - at) return false;
    bytes->assign(data.data() + at, count);
    return true;
  };
  return source;
}

bool file_source(const std::string& path, ByteSource* source, std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  // Copies of the source share this holder, and the last one to go closes the descriptor.
  const auto held = std::shared_ptr<int>(new int(fd), [](int* open_fd) {
    close(*open_fd);
    delete open_fd;
  });
  source->size = size_of(fd);
  // The lambda keeps its own copy, as `source` may be gone when it runs.
  const uint64_t size = source->size;
  source->read = [held, size](uint64_t at, size_t count, std::string* bytes) {
    if (at > size || count > size - at) return false;
    return read_at(*held, at, count, bytes);
  };
  return true;
}

ByteSource descriptor_source(int fd) {
  ByteSource source;
  source.size = size_of(fd);
  const uint64_t size = source.size;
  // Captures the bare number and never closes it.
  source.read = [fd, size](uint64_t at, size_t count, std::string* bytes) {
    if (at > size || count > size - at) return false;
    return read_at(fd, at, count, bytes);
  };
  return source;
}

std::string source_start(const ByteSource& source, size_t limit) {
  std::string bytes;
  // The minimum is taken in 64 bits before narrowing, so a huge file cannot truncate to a small
  // count.
  const size_t count = size_t(std::min<uint64_t>(source.size, limit));
  if (!source.read || !source.read(0, count, &bytes)) return "";
  return bytes;
}
