// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/record/xmp_record.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char RDF_END[] = "</rdf:RDF>";
constexpr char FIELD_TEMPERATURE[] = "temperature";
constexpr char FIELD_ANGLE[] = "angle";
constexpr char FIELD_EXPOSURE[] = "exposure";

// The description we write, whole, so that an earlier one can be found and
// replaced by the same text.
std::string our_description(const TemperatureVals& settings) {
  const std::string p = SETTINGS_TAG_PREFIX;
  return "<rdf:Description rdf:about=\"\" xmlns:" + p + "=\"" + SETTINGS_TAG_NAMESPACE + "\" " + p +
         ":" + FIELD_TEMPERATURE + "=\"" + shortest_decimal(settings.temperature) + "\" " + p +
         ":" + FIELD_ANGLE + "=\"" + std::to_string(settings.angle) + "\" " + p + ":" +
         FIELD_EXPOSURE + "=\"" + std::to_string(settings.exposure) + "\"/>";
}

std::string fresh_packet(const std::string& description) {
  return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
         description + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// Removes the descriptions this command wrote before (they start with our
// own opening and end at the first "/>").
std::string without_our_descriptions(std::string packet) {
  const std::string opening = std::string("<rdf:Description rdf:about=\"\" xmlns:") +
                              SETTINGS_TAG_PREFIX + "=\"" + SETTINGS_TAG_NAMESPACE + "\"";
  for (size_t at; (at = packet.find(opening)) != std::string::npos;) {
    const size_t end = packet.find("/>", at);
    if (end == std::string::npos) break;
    packet.erase(at, end + 2 - at);
  }
  return packet;
}

// The prefix the packet binds our namespace to, "" when it does not.
std::string bound_prefix(const std::string& packet) {
  for (const char quote : {'"', '\''}) {
    const std::string value = quote + std::string(SETTINGS_TAG_NAMESPACE) + quote;
    const size_t at = packet.find(value);
    if (at == std::string::npos) continue;
    const size_t equals = packet.find_last_not_of(" \t\r\n", at - 1);
    const size_t start = packet.rfind("xmlns:", equals);
    if (equals == std::string::npos || packet[equals] != '=' || start == std::string::npos)
      continue;
    const std::string prefix = packet.substr(start + 6, equals - start - 6);
    if (prefix.find_first_of(" \t\r\n<>\"'") == std::string::npos && !prefix.empty()) return prefix;
  }
  return "";
}

// PREFIX:NAME="value", PREFIX:NAME='value' or <PREFIX:NAME>value</...>.
bool field_text(const std::string& packet, const std::string& qualified, std::string* text) {
  for (size_t at = 0; (at = packet.find(qualified, at)) != std::string::npos; ++at) {
    if (at == 0 || (packet[at - 1] != ' ' && packet[at - 1] != '<' && packet[at - 1] != '\t' &&
                    packet[at - 1] != '\n' && packet[at - 1] != '\r'))
      continue;
    size_t next = packet.find_first_not_of(" \t\r\n", at + qualified.size());
    if (next == std::string::npos) return false;
    const bool element = packet[at - 1] == '<';
    if (element && packet[next] == '>') {
      const size_t end = packet.find('<', next);
      if (end == std::string::npos) return false;
      *text = packet.substr(next + 1, end - next - 1);
      return true;
    }
    if (element || packet[next] != '=') continue;
    next = packet.find_first_not_of(" \t\r\n", next + 1);
    if (next == std::string::npos || (packet[next] != '"' && packet[next] != '\'')) continue;
    const size_t end = packet.find(packet[next], next + 1);
    if (end == std::string::npos) return false;
    *text = packet.substr(next + 1, end - next - 1);
    return true;
  }
  return false;
}

bool whole_number(const std::string& text, int low, int high, int32_t* value) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = int32_t(parsed);
  return true;
}

bool number(const std::string& text, double* value) {
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  return !text.empty() && errno == 0 && *end == '\0';
}

}  // namespace

std::string shortest_decimal(double value) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

std::string settings_text(const TemperatureVals& settings) {
  return "temperature " + shortest_decimal(settings.temperature) + ", angle " +
         std::to_string(settings.angle) + ", exposure " + std::to_string(settings.exposure);
}

bool same_settings(const TemperatureVals& a, const TemperatureVals& b) {
  return a.temperature == b.temperature && a.angle == b.angle && a.exposure == b.exposure;
}

bool xmp_with_settings(const std::string& existing, const TemperatureVals& settings,
                       std::string* packet) {
  const std::string description = our_description(settings);
  if (existing.find_first_not_of(std::string(" \t\r\n\0", 5)) == std::string::npos) {
    *packet = fresh_packet(description);
    return true;
  }
  std::string kept = without_our_descriptions(existing);
  const size_t end = kept.rfind(RDF_END);
  if (end == std::string::npos) return false;
  kept.insert(end, description);
  *packet = kept;
  return true;
}

bool settings_in_xmp(const std::string& packet, TemperatureVals* settings) {
  const std::string prefix = bound_prefix(packet);
  if (prefix.empty()) return false;
  std::string temperature, angle, exposure;
  TemperatureVals read = DEFAULT_VALS;
  if (!field_text(packet, prefix + ":" + FIELD_TEMPERATURE, &temperature) ||
      !field_text(packet, prefix + ":" + FIELD_ANGLE, &angle) ||
      !field_text(packet, prefix + ":" + FIELD_EXPOSURE, &exposure) ||
      !number(temperature, &read.temperature) ||
      !whole_number(angle, ANGLE_MIN, ANGLE_MAX, &read.angle) ||
      !whole_number(exposure, EXPOSURE_MIN, EXPOSURE_MAX, &read.exposure) ||
      !settings_in_range(read))
    return false;
  *settings = read;
  return true;
}
