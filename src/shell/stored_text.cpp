// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/stored_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/controls.h"

namespace {

// A cursor over the text, which it refers to and does not copy, so the string must outlive it. A
// failed read does not move the cursor back; the parser gives up on the first failure instead.
struct Reader {
  const std::string& text;
  size_t at = 0;

  void skip_space_and_comments() {
    while (at < text.size()) {
      if (text[at] == '#') {
        while (at < text.size() && text[at] != '\n') ++at;
      } else if (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r') {
        ++at;
      } else {
        return;
      }
    }
  }

  // A word up to white space or a parenthesis; a quoted string as one word.
  bool word(std::string* out) {
    skip_space_and_comments();
    out->clear();
    // A quoted word may be empty and still count as read; a bare word must have at least one
    // character.
    if (at < text.size() && text[at] == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        // The backslash is dropped and the character after it taken as it is, so an escaped quote
        // does not end the string.
        if (text[at] == '\\') ++at;
        if (at < text.size()) *out += text[at];
      }
      if (at >= text.size()) return false;
      ++at;
      return true;
    }
    while (at < text.size() && std::string(" \t\r\n()").find(text[at]) == std::string::npos)
      *out += text[at++];
    return !out->empty();
  }

  // The rest of a form another property wrote, nested forms and strings
  // included, up to and with its closing parenthesis.
  bool skip_form() {
    // Starts at 1 because the caller has already read the form's opening parenthesis. In (foo (bar
    // 1) "a)b") the depth goes 1, 2, 1, 0: the parenthesis inside the string is passed over with
    // it.
    int depth = 1;
    while (at < text.size() && depth > 0) {
      const char c = text[at++];
      if (c == '"') {
        while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
        ++at;
      } else if (c == '#') {
        while (at < text.size() && text[at] != '\n') ++at;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      }
    }
    return depth == 0 && at <= text.size();
  }

  bool expect(char c) {
    skip_space_and_comments();
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  }
};

bool whole_number(const std::string& word, long low, long high, int32_t* out) {
  // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
  // good number. The test of *end refuses "30x" and "30.5"; out is written only when all tests
  // pass.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (errno != 0 || end == word.c_str() || *end != '\0' || value < low || value > high)
    return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool real_number(const std::string& word, double low, double high, double* out) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  // strtod accepts "nan", which is neither below low nor above high, so isfinite is what refuses
  // it.
  if (errno != 0 || end == word.c_str() || *end != '\0' || !std::isfinite(value) || value < low ||
      value > high)
    return false;
  *out = value;
  return true;
}

}  // namespace

bool parse_stored_text(const std::string& stored, TemperatureVals* settings) {
  const std::string text = stored.substr(0, stored.find('\0'));
  Reader r{text};
  // Values gather here and reach the caller only at the end, which keeps its settings whole on
  // failure. Empty text is valid and gives the defaults.
  TemperatureVals found = DEFAULT_VALS;
  // Skipping before each test lets trailing space or a last comment end the loop, not fail as a
  // missing parenthesis.
  for (r.skip_space_and_comments(); r.at < text.size(); r.skip_space_and_comments()) {
    std::string name, value;
    if (!r.expect('(') || !r.word(&name)) return false;
    const bool ours = name == TEMPERATURE_CONTROL.name || name == ANGLE_CONTROL.name ||
                      name == EXPOSURE_CONTROL.name;
    if (!ours) {
      if (!r.skip_form()) return false;
      continue;
    }
    // Exactly one value is allowed: (angle 30 40) fails at the closing parenthesis.
    if (!r.word(&value) || !r.expect(')')) return false;
    const bool usable =
        name == TEMPERATURE_CONTROL.name
            ? real_number(value, TEMPERATURE_MIN, TEMPERATURE_MAX, &found.temperature)
        : name == ANGLE_CONTROL.name
            ? whole_number(value, ANGLE_MIN, ANGLE_MAX, &found.angle)
            : whole_number(value, EXPOSURE_MIN, EXPOSURE_MAX, &found.exposure);
    if (!usable) return false;
  }
  *settings = found;
  return true;
}
