// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/translation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

std::string executable_folder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return ".";
  const std::string file(path.data(), static_cast<size_t>(length));
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

bool is_folder(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

}  // namespace

void use_the_users_language() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  const std::string folder = executable_folder();
  const std::string installed = folder + "/../share/locale";
  bind_quorvant_catalogues(is_folder(installed) ? installed.c_str()
                                                : (folder + "/" + QUORVANT_LOCALE_FOLDER).c_str());
}

namespace {

std::string formatted_from(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  std::string text;
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    text.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}

}  // namespace

std::string formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatted_from(format, args);
  va_end(args);
  return text;
}

std::string formatted_by_number(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatted_from(format, args);
  va_end(args);
  return text;
}
