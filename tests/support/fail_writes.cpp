// SPDX-License-Identifier: GPL-3.0-or-later
// A write failure on demand, for the tests of what a full disk does to a
// result: preloaded (LD_PRELOAD), it makes the Nth write
// (QUORVANT_FAIL_WRITE=N, counted from 1) into a file whose path holds
// QUORVANT_FAIL_WRITE_PATH (a folder, say; ".quorvant-partial-" if unset)
// fail once with ENOSPC, as a disk that fills and is freed again does. A
// file made unnamed (O_TMPFILE) has a path in its folder too. Every other
// write goes through.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> writes_seen{0};

bool names_a_watched_file(int fd) {
  const char* part = std::getenv("QUORVANT_FAIL_WRITE_PATH");
  if (!part || !*part) part = ".quorvant-partial-";
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  return std::strstr(target, part) != nullptr;
}

// True when this write is the one to fail.
bool fails_now(int fd) {
  const char* nth = std::getenv("QUORVANT_FAIL_WRITE");
  if (!nth || !names_a_watched_file(fd)) return false;
  return ++writes_seen == std::atol(nth);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fails_now(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, size);
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (fails_now(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, size, at);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  if (fails_now(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, size, at);
}
