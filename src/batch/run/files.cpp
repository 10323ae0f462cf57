// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "batch/gimp/script.h"
#include "batch/run/made_folders.h"

// Gives the batch command its POSIX file handling: resolving and comparing paths, reading files or
// their starts, making folders, and writing through open descriptors. Functions with a `why` put
// the reason there when they fail, most often from errno, which must be read before another call
// can change it. Those that take a descriptor leave it open for the caller to close, and
// finish_file belongs after the last write, since fsync covers only what was written before it.
// folder_of itself works on the text alone: "a" gives "." and "/a" gives "/".
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

std::string base_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty when the path cannot be resolved, such as for a file that does not exist yet; errno then
// still holds the reason, which link_to reports.
std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

// An output not yet written has no real path, so its folder is resolved and the name appended. Two
// spellings of one future file, such as "a/../b.png" and "b.png", then compare equal if "a" is a
// real folder there.
std::string file_identity(const std::string& path) {
  const std::string whole = real_path(path);
  if (!whole.empty()) return whole;
  const std::string folder = real_path(folder_of(path));
  return (folder.empty() ? folder_of(path) : folder) + "/" + base_of(path);
}

FileStamp stamp_of(const std::string& path) {
  FileStamp stamp;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modified = info.st_mtim;
  return stamp;
}

// A missing file matches nothing, not even another missing one. The nanoseconds tell apart two
// writes of equal size within one second.
bool same_version(const FileStamp& earlier, const FileStamp& later) {
  return earlier.exists && later.exists && earlier.device == later.device &&
         earlier.inode == later.inode && earlier.size == later.size &&
         earlier.modified.tv_sec == later.modified.tv_sec &&
         earlier.modified.tv_nsec == later.modified.tv_nsec;
}

bool read_head(const std::string& path, unsigned char* head, size_t capacity, size_t* size,
               std::string* why) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    *why = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  // Tested before opening, because opening a FIFO for reading would wait for a writer.
  if (!S_ISREG(info.st_mode)) {
    *why = "not a regular file";
    return false;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  // A single read, which may return less than `capacity`; callers must go by *size, which is 0 for
  // an empty file or a failed read.
  const ssize_t n = read(fd, head, capacity);
  close(fd);
  *size = n > 0 ? size_t(n) : 0;
  return true;
}

std::string read_start(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::string data;
  // In steps, on the heap: the file may be far shorter than the limit.
  std::vector<char> chunk(size_t{1} << 16);
  while (in && data.size() < limit) {
    // Asks for no more than is still missing: a limit of 100000 is read as 65536 and then 34464
    // bytes. gcount keeps the unused rest of the last chunk out of the data.
    in.read(chunk.data(), std::streamsize(std::min(chunk.size(), limit - data.size())));
    data.append(chunk.data(), size_t(in.gcount()));
  }
  return data;
}

bool link_to(const std::string& target, const std::string& link, std::string* why) {
  // A relative target would be looked up from the link's folder, not from the current one, so the
  // link must hold an absolute path.
  const std::string absolute = real_path(target);
  if (absolute.empty() || symlink(absolute.c_str(), link.c_str()) != 0) {
    *why = std::string("cannot reach it: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool make_folders(const std::string& path, std::string* why) {
  std::string sofar;
  // Runs one step past the end so that the last part is made too: "a/b" makes "a" at the slash and
  // "a/b" at the end. A leading slash leaves `sofar` empty and makes nothing.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!sofar.empty()) {
        // Only folders this call really made are noted; one that was already there is passed over.
        if (mkdir(sofar.c_str(), 0777) == 0) {
          note_made_folder(sofar);
        } else if (errno != EEXIST) {
          *why = std::strerror(errno);
          return false;
        }
      }
    }
    if (i < path.size()) sofar += path[i];
  }
  struct stat info;
  // Needed because EEXIST is also what mkdir reports when a plain file has the name.
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *why = "not a folder";
    return false;
  }
  return true;
}

bool no_link_below(const std::string& root, const std::string& subfolder, std::string* why) {
  std::string path = root.empty() || root.back() == '/' ? root : root + "/";
  // Checks each part of `subfolder` that a slash follows; a last part without one is not looked
  // at, and neither is `root`. On false, *why holds the link's path, not a sentence.
  for (size_t start = 0, slash; (slash = subfolder.find('/', start)) != std::string::npos;
       start = slash + 1) {
    path += subfolder.substr(start, slash + 1 - start);
    struct stat info;
    // The slash is cut off because lstat would follow a link whose path ends in one. A part that
    // does not exist yet passes.
    if (lstat(path.substr(0, path.size() - 1).c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      *why = path.substr(0, path.size() - 1);
      return false;
    }
  }
  return true;
}

std::string make_work_dir(std::string* why) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  // The script quotes this path, so only plain characters are allowed in it.
  if (!safe_for_script(base)) base = "/tmp";
  std::string pattern = base + "/quorvant-batch-XXXXXX";
  // mkdtemp replaces the X's in `pattern` itself, so afterwards the string is the folder's name.
  if (!mkdtemp(pattern.data())) {
    *why = std::string("cannot make a work folder in ") + base + ": " + std::strerror(errno);
    return "";
  }
  return pattern;
}

void remove_work_dir(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // unlink removes a symbolic link without touching its target. It does not remove folders, so
      // a subfolder would make the rmdir below fail and the work folder stay.
      if (name != "." && name != "..") unlink((path + "/" + name).c_str());
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

bool read_small_file(const std::string& path, std::string* text, size_t limit) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  text->assign(limit, '\0');
  const size_t bytes_read = std::fread(text->data(), 1, limit, file);
  std::fclose(file);
  text->resize(bytes_read);
  // The final newline marks a text as complete: one still being written, or cut off by `limit` in
  // mid-line, gives false. *text holds what was read even then.
  return !text->empty() && text->back() == '\n';
}

std::string errno_text(int error) {
  if (error == ENOSPC) return "no space left on the device";
  if (error == EDQUOT) return "the disk quota is used up";
  return std::strerror(error);
}

std::string link_target(const std::string& path) { return real_path(path); }

bool copy_attributes(int fd, const std::string& model, std::string* why) {
  struct stat info;
  mode_t mode;
  if (!model.empty() && stat(model.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
    // Changing the owner takes privilege, so it is tried only as root; the mode is copied either
    // way.
    if (geteuid() == 0 && fchown(fd, info.st_uid, info.st_gid) != 0) {
      *why = errno_text(errno);
      return false;
    }
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    // What a newly created file would get: with a mask of 022, 0666 becomes 0644.
    mode = 0666 & ~mask;
  }
  // Comes after fchown, which can clear the set-user-ID and set-group-ID bits.
  if (fchmod(fd, mode) != 0) {
    *why = errno_text(errno);
    return false;
  }
  return true;
}

bool folder_writable(const std::string& final_path, std::string* why) {
  const std::string folder = folder_of(final_path);
  // Creating a name in a folder takes both write and search permission.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    *why = "cannot write into " + folder + ": " + errno_text(errno);
    return false;
  }
  return true;
}

bool finish_file(int fd, std::string* why) {
  // An error in storing data that write had already accepted can surface only here.
  if (fsync(fd) != 0) {
    *why = errno_text(errno);
    return false;
  }
  return true;
}

bool write_all(int fd, const std::string& data, std::string* why) {
  for (size_t written = 0; written < data.size();) {
    const ssize_t n = write(fd, data.data() + written, data.size() - written);
    // Interrupted before anything was written, so the same bytes are tried again. A short write is
    // no error: the loop goes on from where it ended.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = errno_text(errno);
      return false;
    }
    written += size_t(n);
  }
  return true;
}

bool copy_to_fd(const std::string& from, int fd, std::string* why) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *why = errno_text(errno);
    return false;
  }
  // On the heap: this runs on the command's worker threads too.
  std::vector<char> buffer(size_t{1} << 16);
  bool ok = true;
  for (ssize_t n; ok && (n = read(in, buffer.data(), buffer.size())) != 0;) {
    if (n < 0) {
      // An interrupted read keeps `ok` true and is repeated; any other error ends the loop.
      ok = errno == EINTR;
      continue;
    }
    for (ssize_t written = 0; ok && written < n;) {
      const ssize_t w = write(fd, buffer.data() + written, size_t(n - written));
      if (w < 0)
        ok = errno == EINTR;
      else
        written += w;
    }
  }
  // Read before the close, which could overwrite errno.
  if (!ok) *why = errno_text(errno);
  close(in);
  return ok;
}
