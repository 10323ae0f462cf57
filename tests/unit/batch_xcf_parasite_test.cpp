// SPDX-License-Identifier: GPL-3.0-or-later
// The settings parasite found in an XCF's image properties, built here byte
// by byte as the XCF format describes them, in old and new versions, and
// never taken from a lookalike or from past the property list's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/xcf_parasites.h"
#include "batch/record/xcf_record.h"

namespace {

bool xcf_image_parasite(const std::string& xcf, const std::string& name, std::string* data) {
  return xcf_image_parasite(memory_source(xcf), name, size_t{1} << 20, data);
}

// Most significant byte first, whatever the machine's own order: 17 becomes 00 00 00 11 in hex.
// The braces build the string from single characters, so zero bytes are kept.
std::string word(uint32_t value) {
  return {char(value >> 24), char(value >> 16 & 0xff), char(value >> 8 & 0xff), char(value & 0xff)};
}

std::string property(uint32_t type, const std::string& payload) {
  return word(type) + word(uint32_t(payload.size())) + payload;
}

// The stored name length counts the closing NUL, so "gimp-comment", 12 characters, is written with
// 13. The results can be joined end to end as the payload of one property.
std::string parasite(const std::string& name, const std::string& data) {
  return word(uint32_t(name.size() + 1)) + name + '\0' + word(1) + word(uint32_t(data.size())) +
         data;
}

// An XCF's header: versions "file" (0) to "v003" have no precision field,
// later ones do.
std::string header(const std::string& version) {
  std::string head = "gimp xcf " + version + '\0' + word(8) + word(6) + word(0);
  // "file" is tested first because std::stoi would throw on "ile". "v003" gives 3 and adds
  // nothing; "v011" gives 11 and adds four bytes, which moves the property list.
  if (version != "file" && std::stoi(version.substr(1)) >= 4) head += word(150);
  return head;
}

// Stands before the parasites in the tests, so a reader has to step over a property by its length
// to reach them.
const std::string COMPRESSION = property(17, std::string(1, '\1'));
// Type 0 with no payload, eight zero bytes in all, closes the list.
const std::string END = property(0, "");

TEST(BatchXcfParasite, FoundAmongTheImagePropertiesInEveryVersion) {
  // The settings come second within a single property, so finding them means stepping over a whole
  // parasite as well.
  const std::string parasites = property(21, parasite("gimp-comment", "Created with GIMP") +
                                                 parasite(XCF_SETTINGS_PARASITE, "0.45 40 3"));
  for (const std::string version : {"file", "v003", "v011"}) {
    const std::string xcf = header(version) + COMPRESSION + parasites + END + "layers...";
    std::string data;
    ASSERT_TRUE(xcf_image_parasite(xcf, XCF_SETTINGS_PARASITE, &data)) << version;
    EXPECT_EQ(data, "0.45 40 3") << version;
    EXPECT_TRUE(xcf_image_parasite(xcf, "gimp-comment", &data)) << version;
    EXPECT_EQ(data, "Created with GIMP");
  }
}

// GIMP keeps its metadata, an ICC profile and comments as image parasites
// too, and any of them may be large: ours is found behind them, and only the
// properties' and parasites' headers are read on the way.
TEST(BatchXcfParasite, FoundBehindParasitesOfAnySize) {
  const std::string large(std::string::size_type(17) << 20, 'm');
  const std::string xcf = header("v011") + COMPRESSION + property(1, large) +
                          property(21, parasite("gimp-metadata", large) +
                                           parasite(XCF_SETTINGS_PARASITE, "0.45 40 3")) +
                          END;
  std::string data;
  ASSERT_TRUE(xcf_image_parasite(xcf, XCF_SETTINGS_PARASITE, &data));
  EXPECT_EQ(data, "0.45 40 3");
  ResultRecord record;
  ASSERT_TRUE(xcf_record(memory_source(xcf), &record));
  EXPECT_FALSE(record.input.known()) << "a record of an earlier release names no input";
}

TEST(BatchXcfParasite, NotFoundWhereItIsNot) {
  // A well-formed property that would be found if it stood before END; the cases spoil its place
  // or its surroundings.
  const std::string ours = property(21, parasite(XCF_SETTINGS_PARASITE, "0.45 40 3"));
  // The wanted name is a prefix of this one, so a comparison that stopped at the wanted length
  // would accept it.
  const std::string lookalike =
      property(21, parasite(std::string(XCF_SETTINGS_PARASITE) + "-old", "0.45 40 3"));
  // In the case cut at 60 bytes, the header takes 30 and COMPRESSION 9. That leaves 21 of the
  // property: 8 for type and length, and 13 of a payload that promises more.
  const struct {
    std::string xcf, what;
  } cases[] = {
      {header("v011") + COMPRESSION + END + ours, "after the property list"},
      {header("v011") + COMPRESSION + lookalike + END, "another name that starts the same"},
      {(header("v011") + COMPRESSION + ours).substr(0, 60), "cut short"},
      {"gimp xcf v011" + COMPRESSION + ours, "no NUL after the version"},
      {"not an xcf at all, but long enough to be one" + ours, "another file"},
  };
  for (const auto& c : cases) {
    std::string data;
    EXPECT_FALSE(xcf_image_parasite(c.xcf, XCF_SETTINGS_PARASITE, &data)) << c.what;
  }
}

TEST(BatchXcfParasite, TextReadsBackExactlyAndOnlyInRange) {
  const TemperatureVals cases[] = {{0.45, 40, 3}, {-1, 1, -50}, {0.1 + 0.2, 89, 50}};
  for (const TemperatureVals& settings : cases) {
    TemperatureVals read = DEFAULT_VALS;
    ASSERT_TRUE(settings_of_parasite_text(parasite_text(settings), &read))
        << parasite_text(settings);
    // Compared exactly, not within a tolerance: 0.1 + 0.2 has to come back as the same double,
    // which 0.3 is not.
    EXPECT_EQ(read.temperature, settings.temperature);
    EXPECT_EQ(read.angle, settings.angle);
    EXPECT_EQ(read.exposure, settings.exposure);
  }
  TemperatureVals read = DEFAULT_VALS;
  EXPECT_EQ(parasite_text({0.45, 40, 3}), "0.45 40 3");
  // The bad texts are empty, a field short, a field too long, above temperature 1, above angle 89,
  // and not a number.
  for (const char* bad : {"", "0.45 40", "0.45 40 3 4", "2 40 3", "0.45 90 3", "0.45 40 x"})
    EXPECT_FALSE(settings_of_parasite_text(bad, &read)) << bad;
}

// --light's parasite: the two temperatures, 0 for daylight, exactly; none
// for a run without a light.
TEST(BatchXcfParasite, TheLightReadsBackExactlyAndOnlyForALight) {
  EXPECT_EQ(light_parasite_text({true, 4000, 0}), "4000 0");
  EXPECT_EQ(light_parasite_text({}), "");
  for (const RecordedLight& light :
       {RecordedLight{true, 3300.25, 5000}, RecordedLight{true, 0, 1667}}) {
    RecordedLight read;
    ASSERT_TRUE(light_of_parasite_text(light_parasite_text(light), &read));
    EXPECT_TRUE(read.given && same_light(read, light)) << light_parasite_text(light);
  }
  RecordedLight read;
  for (const char* bad : {"", "4000", "4000 0 0", "1000 0", "4000 30000", "warm 0"})
    EXPECT_FALSE(light_of_parasite_text(bad, &read)) << bad;
}

}  // namespace
