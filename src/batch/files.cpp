/*
 * Resolves, reads, links, copies and moves files with direct system calls, so a path goes to the
 * system as it stands and no shell parses it. The functions share no state. Those that take `why`
 * fill it on failure with text for the caller to report, while cleanup ignores its own errors.
 * Moving tries a plain rename first and falls back to a copy only between file systems.
 */
#include "batch/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batch/script.h"

namespace {

// "a" gives ".", "/a" gives "/" and "/x/a" gives "/x", so the result can always be used as a
// folder.
std::string parent_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty means failure, for instance when the path does not exist. link_to relies on errno still
// being the one realpath set.
std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool copy_contents(const std::string& from, const std::string& to, std::string* why) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *why = std::strerror(errno);
    return false;
  }
  // O_EXCL refuses a name that already exists, links included, so the copy cannot write through
  // something left there.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    *why = std::strerror(errno);
    close(in);
    return false;
  }
  char buffer[1 << 16];
  bool ok = true;
  for (ssize_t n; ok && (n = read(in, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      // An interrupted read leaves `ok` true and is tried again; any other error ends the loop.
      ok = errno == EINTR;
      continue;
    }
    // A write may accept fewer bytes than offered, so the rest of the buffer is offered again from
    // where it stopped.
    for (ssize_t written = 0; ok && written < n;) {
      const ssize_t w = write(out, buffer + written, size_t(n - written));
      if (w < 0)
        ok = errno == EINTR;
      else
        written += w;
    }
  }
  if (!ok) *why = std::strerror(errno);
  // Some write errors surface only at close, so it counts too, unless an earlier failure has
  // already set the reason.
  if (close(out) != 0 && ok) {
    *why = std::strerror(errno);
    ok = false;
  }
  close(in);
  return ok;
}

}  // namespace

std::string file_identity(const std::string& path) {
  const std::string whole = real_path(path);
  if (!whole.empty()) return whole;
  // A file that does not exist yet has no real path, so its folder is resolved and the name added:
  // "link/new.png" with link pointing to /data becomes "/data/new.png".
  const std::string folder = real_path(parent_of(path));
  return (folder.empty() ? parent_of(path) : folder) + "/" + base_of(path);
}

bool read_head(const std::string& path, unsigned char* head, size_t capacity, size_t* size,
               std::string* why) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    *why = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  // Checked before opening, because opening a FIFO for reading would wait for a writer.
  if (!S_ISREG(info.st_mode)) {
    *why = "not a regular file";
    return false;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  const ssize_t n = read(fd, head, capacity);
  close(fd);
  *size = n > 0 ? size_t(n) : 0;
  return true;
}

bool link_to(const std::string& target, const std::string& link, std::string* why) {
  // A relative link target is resolved from the link's own folder, not from the working directory,
  // so it is made absolute first.
  const std::string absolute = real_path(target);
  if (absolute.empty() || symlink(absolute.c_str(), link.c_str()) != 0) {
    *why = std::string("cannot reach it: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool make_folders(const std::string& path, std::string* why) {
  std::string sofar;
  // Runs one step past the end so the last folder is made too: "a/b" makes "a" at i = 1 and "a/b"
  // at i = 3. A leading slash leaves `sofar` empty and is passed over.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!sofar.empty() && mkdir(sofar.c_str(), 0777) != 0 && errno != EEXIST) {
        *why = std::strerror(errno);
        return false;
      }
    }
    if (i < path.size()) sofar += path[i];
  }
  // EEXIST is accepted above even when a plain file has the name, so the result is checked here.
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *why = "not a folder";
    return false;
  }
  return true;
}

std::string make_work_dir(std::string* why) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  // The script quotes this path, so only plain characters are allowed in it.
  if (!safe_for_script(base)) base = "/tmp";
  std::string pattern = base + "/quorvant-batch-XXXXXX";
  // mkdtemp replaces the X's inside `pattern` itself and makes the folder accessible to its owner
  // only.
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
      // Removes links, not their targets. Subfolders are not entered, and one left behind makes
      // the rmdir fail.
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
  const size_t n = std::fread(text->data(), 1, limit, file);
  std::fclose(file);
  text->resize(n);
  return !text->empty() && text->back() == '\n';
}

bool move_file(const std::string& from, const std::string& to, std::string* why) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) {
    *why = std::strerror(errno);
    return false;
  }
  // Another file system: copy beside the destination, then rename over it.
  const std::string partial = parent_of(to) + "/.quorvant-partial-" + std::to_string(getpid());
  // A leftover of the same name would make the exclusive open in copy_contents fail.
  unlink(partial.c_str());
  if (!copy_contents(from, partial, why)) {
    unlink(partial.c_str());
    return false;
  }
  if (rename(partial.c_str(), to.c_str()) != 0) {
    *why = std::strerror(errno);
    unlink(partial.c_str());
    return false;
  }
  // The source goes only after the destination is in place, so a failed move leaves it intact.
  unlink(from.c_str());
  return true;
}
