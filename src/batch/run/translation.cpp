// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/translation.h"

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Falls back to "." when the link cannot be read. A program at /opt/q/bin/tool gives /opt/q/bin,
// with no trailing slash, so callers add their own.
std::string executable_folder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return ".";
  // readlink writes no terminating zero, so the string is built from the returned length.
  const std::string file(path.data(), static_cast<size_t>(length));
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

// stat follows links, so a link to a folder counts; a path that cannot be examined counts as no
// folder.
bool is_folder(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

}  // namespace

namespace {

// The user's language for messages, for in_users_language alone; 0 where
// the locale named is not installed (English, as with no catalogue).
locale_t users_messages = locale_t(0);

}  // namespace

const char* in_users_language(const char* text) {
  if (users_messages == locale_t(0)) return dgettext(QUORVANT_TEXT_DOMAIN, text);
  // uselocale switches the calling thread alone, and the previous locale is put back before
  // returning, so other text stays English.
  const locale_t process = uselocale(users_messages);
  const char* translated = dgettext(QUORVANT_TEXT_DOMAIN, text);
  uselocale(process);
  return translated;
}

void use_the_users_language() {
  std::setlocale(LC_ALL, "");
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  // Built before the next setlocale call, which may overwrite the string behind `messages` and
  // replaces the user's choice with C.
  if (messages) users_messages = newlocale(LC_MESSAGES_MASK, messages, locale_t(0));
  std::setlocale(LC_MESSAGES, "C");
  std::setlocale(LC_NUMERIC, "C");
  const std::string folder = executable_folder();
  const std::string installed = folder + "/../share/locale";
  bind_quorvant_catalogues(is_folder(installed) ? installed.c_str()
                                                : (folder + "/" + QUORVANT_LOCALE_FOLDER).c_str());
}

namespace {

std::string formatted_from(const char* format, va_list args) {
  va_list again;
  // The measuring pass uses up `args`, so the writing pass needs its own copy. "%d files" with 3
  // measures 7, and the buffer takes 8 for the terminating zero. A length of zero or an error
  // gives an empty string.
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
