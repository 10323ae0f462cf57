// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/record/xcf_record.h"

#include <locale>
#include <sstream>

#include "batch/formats/xcf_parasites.h"

namespace {

// Our parasites are a line of text; anything longer is not ours.
constexpr size_t LONGEST_TEXT = 1024;

}  // namespace

// The fields stand in the order settings_of_parasite_text extracts them, parted by single spaces.
// Changing the order would make texts already saved in images read as other settings, or not at
// all.
std::string parasite_text(const TemperatureVals& settings) {
  return shortest_decimal(settings.temperature) + " " + std::to_string(settings.angle) + " " +
         std::to_string(settings.exposure);
}

bool settings_of_parasite_text(const std::string& text, TemperatureVals* settings) {
  // Only what precedes a NUL counts; when there is none, find gives npos and substr takes the
  // whole text.
  std::istringstream in(text.substr(0, text.find('\0')));
  // The classic locale keeps a decimal point a point, whatever global locale the process has set.
  in.imbue(std::locale::classic());
  TemperatureVals read = DEFAULT_VALS;
  if (!(in >> read.temperature >> read.angle >> read.exposure) || !(in >> std::ws).eof() ||
      !settings_in_range(read))
    return false;
  *settings = read;
  return true;
}

std::string input_parasite_text(const ContentIdentity& input) {
  return std::to_string(input.size) + " " + input.sha256;
}

// The hash must be 64 lowercase hex digits, and only white space may follow it. *input is assigned
// after every check, so a refused text leaves it as it was.
bool input_of_parasite_text(const std::string& text, ContentIdentity* input) {
  std::istringstream in(text.substr(0, text.find('\0')));
  in.imbue(std::locale::classic());
  ContentIdentity read;
  if (!(in >> read.size >> read.sha256) || !(in >> std::ws).eof() || read.sha256.size() != 64 ||
      read.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
    return false;
  *input = read;
  return true;
}

std::string light_parasite_text(const RecordedLight& light) {
  if (!light.given) return "";
  return kelvin_decimal(light.kelvin) + " " + kelvin_decimal(light.intended);
}

// An empty text is refused here, so it does not read back as "no light"; for xcf_record that is a
// parasite that was not found.
bool light_of_parasite_text(const std::string& text, RecordedLight* light) {
  std::istringstream in(text.substr(0, text.find('\0')));
  in.imbue(std::locale::classic());
  RecordedLight read;
  read.given = true;
  if (!(in >> read.kelvin >> read.intended) || !(in >> std::ws).eof() ||
      !recordable_kelvin(read.kelvin) || !recordable_kelvin(read.intended))
    return false;
  *light = read;
  return true;
}

// Settings are required. The input and light parasites may be absent, and their fields then keep
// the defaults of a new ResultRecord. *record changes only on success.
bool xcf_record(const ByteSource& xcf, ResultRecord* record) {
  std::string settings, input, light;
  ResultRecord read;
  if (!xcf_image_parasite(xcf, XCF_SETTINGS_PARASITE, LONGEST_TEXT, &settings) ||
      !settings_of_parasite_text(settings, &read.settings))
    return false;
  // An input parasite that cannot be read makes the record one we cannot trust.
  if (xcf_image_parasite(xcf, XCF_INPUT_PARASITE, LONGEST_TEXT, &input) &&
      !input_of_parasite_text(input, &read.input))
    return false;
  // As for the input: a light parasite that is there but malformed rejects the whole record.
  if (xcf_image_parasite(xcf, XCF_LIGHT_PARASITE, LONGEST_TEXT, &light) &&
      !light_of_parasite_text(light, &read.light))
    return false;
  *record = read;
  return true;
}
