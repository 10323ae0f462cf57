// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/record/result_record.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "color/light.h"

// An unknown identity matches nothing, not even another unknown one, so two records without a hash
// are never taken for the same file.
bool same_content(const ContentIdentity& a, const ContentIdentity& b) {
  return a.known() && b.known() && a.size == b.size && a.sha256 == b.sha256;
}

// Reads the file in pieces of 1 MiB, hashing and counting as it goes. *identity is written only
// after the whole file was read; on failure it keeps its old value.
bool content_identity_of(const std::string& path, ContentIdentity* identity, std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  // On the heap: this runs on the command's worker threads too.
  std::vector<unsigned char> buffer(size_t{1} << 20);
  uint64_t size = 0;
  bool ok = true;
  for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) != 0;) {
    // A read interrupted by a signal is tried again, not reported as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::strerror(errno);
      ok = false;
      break;
    }
    g_checksum_update(checksum, buffer.data(), gssize(n));
    size += uint64_t(n);
  }
  close(fd);
  if (ok) {
    identity->size = size;
    // The string belongs to the checksum, so it is copied before the checksum is freed.
    identity->sha256 = g_checksum_get_string(checksum);
  }
  g_checksum_free(checksum);
  return ok;
}

// Adds digits until the text reads back equal: 0.25 fails as one digit and stops at "0.25".
// Seventeen significant digits are enough for any finite double.
std::string shortest_decimal(double value) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// Counts decimals rather than significant digits: 4000 stops at none, 5500.5 at one.
std::string kelvin_decimal(double kelvin) {
  char text[64];
  for (int decimals = 0; decimals <= 17; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, kelvin);
    if (std::strtod(text, nullptr) == kelvin) break;
  }
  return text;
}

std::string settings_text(const TemperatureVals& settings) {
  return "temperature " + shortest_decimal(settings.temperature) + ", angle " +
         std::to_string(settings.angle) + ", exposure " + std::to_string(settings.exposure);
}

// Exact comparison of the doubles works for settings read back from text, as shortest_decimal
// loses nothing.
bool same_settings(const TemperatureVals& a, const TemperatureVals& b) {
  return a.temperature == b.temperature && a.angle == b.angle && a.exposure == b.exposure;
}

bool recordable_kelvin(double kelvin) {
  // DAYLIGHT is 0 and needs its own test beside the range.
  return kelvin == DAYLIGHT || (kelvin >= LIGHT_KELVIN_MIN && kelvin <= LIGHT_KELVIN_MAX);
}

bool same_light(const RecordedLight& a, const RecordedLight& b) {
  // When neither light was given, their temperatures are ignored.
  return a.given == b.given && (!a.given || (a.kelvin == b.kelvin && a.intended == b.intended));
}

namespace {

std::string kelvin_words(double kelvin) {
  return kelvin == DAYLIGHT ? "daylight" : kelvin_decimal(kelvin) + " K";
}

}  // namespace

std::string light_text(const RecordedLight& light) {
  return kelvin_words(light.kelvin) + " to " + kelvin_words(light.intended);
}

std::string record_text(const ResultRecord& record) {
  return (record.light.given ? "light " + light_text(record.light) + ", " : "") +
         settings_text(record.settings);
}
