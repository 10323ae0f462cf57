// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/partial_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "batch/run/files.h"

namespace {

constexpr char PARTIAL_PREFIX[] = ".quorvant-partial-";
constexpr size_t PREFIX_SIZE = sizeof PARTIAL_PREFIX - 1;
constexpr size_t RANDOM_SIZE = 6;  // mkostemp's
constexpr size_t CHECK_SIZE = 16;
constexpr size_t NAME_SIZE = PREFIX_SIZE + RANDOM_SIZE + 1 + CHECK_SIZE;

// The check for a partial's random part and the file it names.
std::string check_for(const std::string& random, const struct stat& info) {
  const std::string facts = random + ":" + std::to_string(info.st_dev) + ":" +
                            std::to_string(info.st_ino) + ":" + std::to_string(info.st_uid);
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, facts.c_str(), -1);
  const std::string check(digest, CHECK_SIZE);
  g_free(digest);
  return check;
}

// Ours: the name's check is the file's, and it is a regular file of ours
// with one name.
bool proven_ours(const std::string& name, const struct stat& info) {
  return name.size() == NAME_SIZE && name.compare(0, PREFIX_SIZE, PARTIAL_PREFIX) == 0 &&
         name[PREFIX_SIZE + RANDOM_SIZE] == '-' && S_ISREG(info.st_mode) &&
         info.st_uid == geteuid() && info.st_nlink == 1 &&
         name.compare(PREFIX_SIZE + RANDOM_SIZE + 1, CHECK_SIZE,
                      check_for(name.substr(PREFIX_SIZE, RANDOM_SIZE), info)) == 0;
}

}  // namespace

namespace {

// Six letters and digits, as mkostemp chooses them.
std::string random_part() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string part;
  for (size_t i = 0; i < RANDOM_SIZE; ++i) part += letters[g_random_int_range(0, 62)];
  return part;
}

// An unnamed file in `folder`, given its checked name once it exists: no
// moment when it has a name without its check. -1 (errno set) where the file
// system makes no unnamed files.
int unnamed_then_named(const std::string& folder, std::string* named) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat info;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100 && fstat(fd, &info) == 0; ++attempt) {
    const std::string random = random_part();
    *named = folder + PARTIAL_PREFIX + random + "-" + check_for(random, info);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named->c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// A named file of mkostemp's, given its check by a rename.
int named_then_checked(const std::string& folder, std::string* named) {
  std::string pattern = folder + PARTIAL_PREFIX + "XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) == 0) {
    *named = pattern + "-" + check_for(pattern.substr(pattern.size() - RANDOM_SIZE), info);
    if (rename(pattern.c_str(), named->c_str()) == 0) return fd;
  }
  const int error = errno;
  unlink(pattern.c_str());
  close(fd);
  errno = error;
  return -1;
}

}  // namespace

int create_temp_beside(const std::string& final_path, std::string* temp_path, std::string* why) {
  const std::string folder = folder_of(final_path) + "/";
  std::string named;
  int fd = unnamed_then_named(folder, &named);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    fd = named_then_checked(folder, &named);
  if (fd < 0) {
    *why = errno_text(errno);
    return -1;
  }
  // Held while the descriptor is open, and let go by the kernel however the
  // writer ends: a later run tells a live partial from a left-over one by it.
  flock(fd, LOCK_EX | LOCK_NB);
  *temp_path = named;
  return fd;
}

bool is_our_partial(int folder_fd, const std::string& name) {
  struct stat info;
  return name.compare(0, PREFIX_SIZE, PARTIAL_PREFIX) == 0 &&
         fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         proven_ours(name, info);
}

size_t remove_stale_partials(const std::string& folder, time_t run_start) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  size_t removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != NAME_SIZE || name.compare(0, PREFIX_SIZE, PARTIAL_PREFIX) != 0) continue;
    const int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    // Ours, last written before this run began, and no writer holds it.
    if (fstat(fd, &info) == 0 && proven_ours(name, info) && info.st_mtim.tv_sec < run_start &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && unlinkat(dirfd(dir), name.c_str(), 0) == 0)
      ++removed;
    close(fd);
  }
  closedir(dir);
  return removed;
}

bool claim_result(const std::string& temp, const std::string& final_path, bool replace, bool* taken,
                  std::string* why) {
  *taken = false;
  if (replace) {
    if (rename(temp.c_str(), final_path.c_str()) == 0) return true;
    *why = errno_text(errno);
    return false;
  }
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, final_path.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without no-replace renames: a hard link is just as atomic.
    if (link(temp.c_str(), final_path.c_str()) == 0) {
      unlink(temp.c_str());
      return true;
    }
  }
  *taken = errno == EEXIST;
  *why = errno_text(errno);
  return false;
}
