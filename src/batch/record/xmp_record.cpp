// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/record/xmp_record.h"

#include <cerrno>
#include <cstdlib>
#include <map>

#include "batch/formats/xmp_edit.h"

namespace {

// Writes a result's settings, light and file identities as attributes of one RDF description, and
// reads them back from a packet. Writing first takes out every property in RECORD_NAMESPACE and
// then inserts the new description at the RDF's end, so rewriting does not pile up records.
// Reading gathers that namespace's properties in a map by local name, then checks them group by
// group. Both directions share these field names, so renaming one makes records already written
// unreadable or incomplete. The functions outside the namespace block assign their output only on
// success.
constexpr char FIELD_TEMPERATURE[] = "temperature";
constexpr char FIELD_ANGLE[] = "angle";
constexpr char FIELD_EXPOSURE[] = "exposure";
// --light's two temperatures, 0 for daylight; only in records of --light.
constexpr char FIELD_LIGHT_KELVIN[] = "lightKelvin";
constexpr char FIELD_INTENDED_KELVIN[] = "intendedKelvin";
constexpr char FIELD_INPUT_SIZE[] = "inputSize";
constexpr char FIELD_INPUT_SHA256[] = "inputSHA256";
constexpr char FIELD_RESULT_SIZE[] = "resultSize";
constexpr char FIELD_RESULT_SHA256[] = "resultSHA256";

// The value goes in without XML escaping, so it must hold no quote, ampersand or angle bracket;
// decimals and hex hashes do not. The leading space lets results be joined directly: angle 40
// gives the text quorvant:angle="40" after a space.
std::string attribute(const std::string& field, const std::string& value) {
  return std::string(" ") + RECORD_PREFIX + ":" + field + "=\"" + value + "\"";
}

std::string identity_attributes(const ContentIdentity& identity, const char* size_field,
                                const char* hash_field) {
  // An unknown identity writes neither field, which identity_of accepts as absent. Writing one
  // alone would make the whole record unreadable.
  if (!identity.known()) return "";
  return attribute(size_field, std::to_string(identity.size)) +
         attribute(hash_field, identity.sha256);
}

std::string light_attributes(const RecordedLight& light) {
  if (!light.given) return "";
  return attribute(FIELD_LIGHT_KELVIN, kelvin_decimal(light.kelvin)) +
         attribute(FIELD_INTENDED_KELVIN, kelvin_decimal(light.intended));
}

// Our description, after its start in the packet's own RDF prefix.
std::string our_description(const ResultRecord& record, const std::string& start) {
  // `start` is a tag still open for attributes, which the "/>" at the end closes. Declaring the
  // namespace on this element makes the prefix valid whatever the rest of the packet binds.
  return start + " xmlns:" + RECORD_PREFIX + "=\"" + RECORD_NAMESPACE + "\"" +
         attribute(FIELD_TEMPERATURE, shortest_decimal(record.settings.temperature)) +
         attribute(FIELD_ANGLE, std::to_string(record.settings.angle)) +
         attribute(FIELD_EXPOSURE, std::to_string(record.settings.exposure)) +
         light_attributes(record.light) +
         identity_attributes(record.input, FIELD_INPUT_SIZE, FIELD_INPUT_SHA256) +
         identity_attributes(record.result, FIELD_RESULT_SIZE, FIELD_RESULT_SHA256) + "/>";
}

bool is_ours(const XmpProperty& property) { return property.uri == RECORD_NAMESPACE; }

std::string fresh_packet(const std::string& description, bool bare) {
  const std::string body =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
      description + "</rdf:RDF></x:xmpmeta>";
  // The bare form is the same XML without the processing instructions around it.
  if (bare) return body;
  return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" + body +
         "<?xpacket end=\"w\"?>";
}

bool whole_number(const std::string& text, long low, long high, long* value) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The empty text needs its own test, since strtol turns it into 0 with `end` at the terminator.
  // The test of *end refuses trailing characters, as in "40x".
  if (text.empty() || errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

bool size_number(const std::string& text, uint64_t* value) {
  // Nineteen digits are at most 9999999999999999999, below the 64-bit limit of
  // 18446744073709551615, so the conversion cannot overflow. Allowing digits only also keeps out a
  // minus sign, which strtoull would accept and wrap around.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

bool sha256_text(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Both fields or neither; false when only one is there or one cannot be read.
bool identity_of(const std::map<std::string, std::string>& fields, const char* size_field,
                 const char* hash_field, ContentIdentity* identity) {
  const auto size = fields.find(size_field), hash = fields.find(hash_field);
  if (size == fields.end() && hash == fields.end()) return true;
  // The comma expression stores the hash and yields true, once all checks have passed. The size
  // may already be stored when the hash is refused, so a caller must discard the identity on
  // false, as record_in_xmp does with its local record.
  return size != fields.end() && hash != fields.end() &&
         size_number(size->second, &identity->size) && sha256_text(hash->second) &&
         (identity->sha256 = hash->second, true);
}

// Takes the whole text or nothing, like whole_number, but for a decimal; recordable_kelvin decides
// the range.
bool kelvin_number(const std::string& text, double* kelvin) {
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  if (text.empty() || errno != 0 || *end != '\0' || !recordable_kelvin(parsed)) return false;
  *kelvin = parsed;
  return true;
}

// Both fields or neither, as for an identity: records without them (of
// --temperature, --auto, or an earlier release) asked for no light.
bool light_of(const std::map<std::string, std::string>& fields, RecordedLight* light) {
  const auto kelvin = fields.find(FIELD_LIGHT_KELVIN),
             intended = fields.find(FIELD_INTENDED_KELVIN);
  if (kelvin == fields.end() && intended == fields.end()) return true;
  // Set as soon as one field is there. If the other is missing or unreadable the function returns
  // false, and record_in_xmp drops the record with this flag in it.
  light->given = true;
  return kelvin != fields.end() && intended != fields.end() &&
         kelvin_number(kelvin->second, &light->kelvin) &&
         kelvin_number(intended->second, &light->intended);
}

}  // namespace

bool xmp_with_record(const std::string& existing, const ResultRecord& record, std::string* packet,
                     bool bare) {
  // The explicit length of 5 keeps the NUL in the set, which a plain C string would end at. A
  // packet of nothing but white space and NULs thus counts as empty.
  if (existing.find_first_not_of(std::string(" \t\r\n\0", 5)) == std::string::npos) {
    *packet = fresh_packet(our_description(record, "<rdf:Description rdf:about=\"\""), bare);
    return true;
  }
  const XmpScan scan = scan_xmp(existing);
  if (!scan.readable || !scan.has_rdf) return false;
  // Passed by pointer below because taking out properties ahead of the RDF's end moves it: with
  // 100 bytes removed before offset 500, the insertion belongs at 400.
  size_t rdf_end = scan.rdf_end;
  std::string kept = xmp_without_properties(existing, scan, is_ours, &rdf_end);
  kept.insert(rdf_end, our_description(record, xmp_description_start(scan)));
  *packet = kept;
  return true;
}

// Needs no RDF element, unlike xmp_with_record, since nothing is inserted; for the same reason no
// offset is passed to be adjusted.
bool xmp_without_record(const std::string& packet, std::string* out) {
  const XmpScan scan = scan_xmp(packet);
  if (!scan.readable) return false;
  *out = xmp_without_properties(packet, scan, is_ours, nullptr);
  return true;
}

bool record_in_xmp(const std::string& packet, ResultRecord* record) {
  const XmpScan scan = scan_xmp(packet);
  if (!scan.readable) return false;
  std::map<std::string, std::string> fields;
  for (const XmpProperty& property : scan.properties) {
    if (property.uri != RECORD_NAMESPACE) continue;
    // A property of ours with a structured value is nothing we write, so it voids the record.
    if (!property.simple) return false;
    const auto [field, added] = fields.insert({property.local, property.value});
    // A repeated field is accepted when its text is identical: angle "40" twice passes, "40" and
    // "41" fail. Text is compared, not numbers, so "0.5" and "0.50" disagree too.
    if (!added && field->second != property.value) return false;
  }
  // A missing field reads as empty text, which the number checks below refuse; this is what makes
  // temperature, angle and exposure required.
  const auto text = [&](const char* field) {
    const auto found = fields.find(field);
    return found == fields.end() ? std::string() : found->second;
  };
  ResultRecord read;
  char* end = nullptr;
  const std::string temperature = text(FIELD_TEMPERATURE);
  errno = 0;
  read.settings.temperature = std::strtod(temperature.c_str(), &end);
  long angle = 0, exposure = 0;
  if (temperature.empty() || errno != 0 || *end != '\0' ||
      !whole_number(text(FIELD_ANGLE), ANGLE_MIN, ANGLE_MAX, &angle) ||
      !whole_number(text(FIELD_EXPOSURE), EXPOSURE_MIN, EXPOSURE_MAX, &exposure) ||
      !light_of(fields, &read.light) ||
      !identity_of(fields, FIELD_INPUT_SIZE, FIELD_INPUT_SHA256, &read.input) ||
      !identity_of(fields, FIELD_RESULT_SIZE, FIELD_RESULT_SHA256, &read.result))
    return false;
  read.settings.angle = int32_t(angle);
  read.settings.exposure = int32_t(exposure);
  // The temperature has only been parsed up to here; this is where its range is checked.
  if (!settings_in_range(read.settings)) return false;
  *record = read;
  return true;
}
