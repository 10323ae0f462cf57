// SPDX-License-Identifier: GPL-3.0-or-later
// The settings a result carries in its XMP: written beside what the packet
// held, read back whatever prefix or form a later tool gave them, and never
// taken from another namespace's fields of the same names.
#include <gtest/gtest.h>

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/gif_xmp.h"
#include "batch/record/xmp_record.h"

namespace {

// Builds XMP packets as strings, writes records into them and reads them back, first as bare text
// and then inside a small GIF. The two settings helpers wrap xmp_with_record and record_in_xmp for
// tests that care about the settings alone, while the light test calls those functions directly.
// Writers and readers report success as a bool and deliver through a pointer, so each test checks
// the bool before it uses the result. The GIF helpers do the same work on bytes held in memory,
// and first_frame checks the file's structure independently of the reader under test.
const char NS[] = "http://ns.quorvant.org/temperature/1.0/";
const char RDF_NS[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// The descriptions go in exactly as given, so a caller must pass well-formed XML and declare every
// prefix but rdf and x on its own elements.
std::string packet_around(const std::string& descriptions) {
  return std::string("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"") + RDF_NS +
         "\">" + descriptions + "</rdf:RDF></x:xmpmeta>";
}

bool xmp_with_settings(const std::string& existing, const TemperatureVals& settings,
                       std::string* packet) {
  // The record's light keeps its default here, so the tests that use this helper cover the three
  // settings alone.
  ResultRecord record;
  record.settings = settings;
  return xmp_with_record(existing, record, packet);
}

bool settings_in_xmp(const std::string& packet, TemperatureVals* settings) {
  ResultRecord record;
  // When no record is accepted, the caller's settings stay as they were.
  if (!record_in_xmp(packet, &record)) return false;
  *settings = record.settings;
  return true;
}

std::string gif_with_xmp(const std::string& gif, const std::string& packet) {
  std::string out, why;
  // An empty string stands for failure, which no written GIF can be mistaken for. The reason is
  // dropped, as these tests only ask whether it worked.
  return gif_xmp_write(gif, packet, &out, &why) ? out : "";
}

std::string xmp_in_gif(const std::string& gif) { return gif_xmp_read(memory_source(gif)).packet; }

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Steps over each hit by its full length, so matches don't overlap. The part must not be empty,
  // or the position would stop moving and the loop would not end.
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
  return count;
}

TEST(BatchSettingsTag, WrittenSettingsReadBackExactly) {
  // The rows take in both ends of each range: -1 to 1, 1 to 89 and -50 to 50. Values such as 0.45
  // and -0.37 have no exact binary form, so they test that the written decimal leads back to the
  // same double.
  const TemperatureVals cases[] = {
      {0.45, 40, 3}, {-1, 1, -50}, {1, 89, 50}, {0.001, 30, 0}, {-0.37, 52, 7}};
  // Every setting is written twice, once with no packet to start from and once into a packet that
  // already has an empty description.
  for (const TemperatureVals& settings : cases)
    for (const std::string& existing :
         {std::string(), packet_around("<rdf:Description rdf:about=\"\"/>")}) {
      std::string packet;
      ASSERT_TRUE(xmp_with_settings(existing, settings, &packet)) << existing;
      // Starting from the defaults gives the variable a known value before the reader fills it.
      TemperatureVals read = DEFAULT_VALS;
      ASSERT_TRUE(settings_in_xmp(packet, &read)) << packet;
      EXPECT_TRUE(same_settings(read, settings)) << packet;
    }
}

TEST(BatchSettingsTag, KeepsWhatThePacketHeldAndReplacesAnEarlierTag) {
  const std::string theirs =
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "dc:format=\"image/png\"/>";
  std::string once, twice;
  // The second write takes the first one's output as its input, so the packet already holds a
  // record when the new settings arrive.
  ASSERT_TRUE(xmp_with_settings(packet_around(theirs), {0.5, 30, 0}, &once));
  ASSERT_TRUE(xmp_with_settings(once, {-0.25, 60, 4}, &twice));
  for (const std::string& packet : {once, twice}) {
    // The other tool's description is searched for as one whole string, so a changed quote or
    // reordered attribute would count as a loss.
    EXPECT_EQ(occurrences(packet, theirs), 1u) << packet;
    // The namespace address must appear once after both writes. A second one would mean the new
    // record was added beside the old.
    EXPECT_EQ(occurrences(packet, NS), 1u) << packet;
    EXPECT_EQ(packet.find("<x:xmpmeta"), 0u) << packet;
  }
  EXPECT_NE(twice.find("quorvant:temperature=\"-0.25\" quorvant:angle=\"60\" "
                       "quorvant:exposure=\"4\""),
            std::string::npos)
      << twice;
}

TEST(BatchSettingsTag, ReadsOnlyOurNamespaceWhateverItsPrefixAndForm) {
  // The rows that must be read differ in prefix, in quote style and in attributes against
  // elements. Those that must be refused lack the namespace, break a range, leave out a field or
  // have no packet at all. An incomplete or impossible record is refused whole, not filled up with
  // defaults.
  const struct {
    const char* what;
    std::string packet;
    bool ours;
    TemperatureVals settings;
  } cases[] = {
      {"attributes, another prefix",
       packet_around(std::string("<rdf:Description xmlns:qt='") + NS +
                     "' qt:temperature='0.2' qt:angle='45' qt:exposure='-3'/>"),
       true,
       {0.2, 45, -3}},
      {"elements, as some tools rewrite them",
       packet_around(
           std::string("<rdf:Description rdf:about=\"\" xmlns:quorvant=\"") + NS +
           "\">\n <quorvant:temperature>-0.6</quorvant:temperature>\n "
           "<quorvant:angle>12</quorvant:angle>\n <quorvant:exposure>9</quorvant:exposure>"
           "</rdf:Description>"),
       true,
       {-0.6, 12, 9}},
      {"a raw converter's temperature",
       packet_around("<rdf:Description xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" "
                     "crs:Temperature=\"5500\" quorvant:temperature=\"0.5\" quorvant:angle=\"30\" "
                     "quorvant:exposure=\"0\"/>"),
       false,
       {}},
      {"our namespace, a value out of range",
       packet_around(
           std::string("<rdf:Description xmlns:quorvant=\"") + NS +
           "\" quorvant:temperature=\"3\" quorvant:angle=\"30\" quorvant:exposure=\"0\"/>"),
       false,
       {}},
      {"our namespace, a field missing",
       packet_around(std::string("<rdf:Description xmlns:quorvant=\"") + NS +
                     "\" quorvant:temperature=\"0.3\" quorvant:angle=\"30\"/>"),
       false,
       {}},
      {"no packet", "", false, {}},
  };
  for (const auto& c : cases) {
    TemperatureVals read = DEFAULT_VALS;
    EXPECT_EQ(settings_in_xmp(c.packet, &read), c.ours) << c.what;
    // Settings are compared where a record is expected. In the other rows the settings column is
    // just a placeholder.
    if (c.ours) {
      EXPECT_TRUE(same_settings(read, c.settings)) << c.what;
    }
  }
}

// ExifTool merges every description into one when it rewrites a packet, and
// another tool may bind the prefix "quorvant" to a namespace of its own:
// our record is what our namespace holds, wherever and however it is
// written, and writing a new one takes every old field of ours out.
TEST(BatchSettingsTag, ARecordRewrittenByAnotherToolIsFoundAndReplaced) {
  // Here the record's fields sit on the same element as the other tool's format and title.
  // Replacing the record by deleting the whole element would take those along.
  const std::string merged = packet_around(
      std::string("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                  "xmlns:quorvant=\"") +
      NS +
      "\" dc:format=\"image/jpeg\" quorvant:angle=\"30\" quorvant:exposure=\"0\" "
      "quorvant:temperature=\"0.3\"><dc:title>t</dc:title></rdf:Description>");
  std::string again;
  ASSERT_TRUE(xmp_with_settings(merged, {-0.25, 60, 4}, &again));
  TemperatureVals read = DEFAULT_VALS;
  ASSERT_TRUE(settings_in_xmp(again, &read)) << again;
  EXPECT_TRUE(same_settings(read, {-0.25, 60, 4})) << again;
  // The search leaves out the prefix, so an old temperature kept under any prefix would make this
  // two.
  EXPECT_EQ(occurrences(again, ":temperature="), 1u) << again;
  EXPECT_NE(again.find("dc:format=\"image/jpeg\""), std::string::npos) << again;
  EXPECT_NE(again.find("<dc:title>t</dc:title>"), std::string::npos) << again;

  const std::string other = "http://example.com/other/";
  // The prefix quorvant belongs to another address in the first description, while the real record
  // uses qt in the second. A reader going by prefix would return 0.9, 5 and 5 in place of 0.3, 30
  // and 0.
  const std::string shadowed =
      packet_around("<rdf:Description rdf:about=\"\" xmlns:quorvant=\"" + other +
                    "\" quorvant:temperature=\"0.9\" quorvant:angle=\"5\" quorvant:exposure=\"5\"/>"
                    "<rdf:Description rdf:about=\"\" xmlns:qt=\"" +
                    NS + "\" qt:temperature=\"0.3\" qt:angle=\"30\" qt:exposure=\"0\"/>");
  ASSERT_TRUE(settings_in_xmp(shadowed, &read));
  EXPECT_TRUE(same_settings(read, {0.3, 30, 0}));
  ASSERT_TRUE(xmp_with_settings(shadowed, {0.5, 40, 1}, &again));
  ASSERT_TRUE(settings_in_xmp(again, &read)) << again;
  EXPECT_TRUE(same_settings(read, {0.5, 40, 1})) << again;
  EXPECT_NE(again.find("quorvant:temperature=\"0.9\""), std::string::npos)
      << "another namespace's field went: " << again;
  // The old record has to go even though its prefix is not the one the writer uses.
  EXPECT_EQ(again.find("qt:temperature"), std::string::npos) << again;

  // Both descriptions are complete and in range, and differ only in temperature, 0.2 against 0.4.
  // Nothing tells which is right, so the reader must refuse and not pick the first.
  const std::string disagreeing = packet_around(
      std::string("<rdf:Description xmlns:q=\"") + NS +
      "\" q:temperature=\"0.2\" q:angle=\"45\" q:exposure=\"0\"/><rdf:Description xmlns:q=\"" + NS +
      "\" q:temperature=\"0.4\" q:angle=\"45\" q:exposure=\"0\"/>");
  EXPECT_FALSE(settings_in_xmp(disagreeing, &read)) << "two records that disagree";
}

TEST(BatchSettingsTag, APacketWithoutRdfIsLeftAlone) {
  // The marker text shows whether a failed write touches its output. It must still be there
  // afterwards.
  std::string packet = "unchanged";
  EXPECT_FALSE(xmp_with_settings("<x:xmpmeta>cut short", {0.5, 30, 0}, &packet));
  EXPECT_EQ(packet, "unchanged");
}

TEST(BatchSettingsTag, ReportTextGivesTheSettingsAsTyped) {
  EXPECT_EQ(settings_text({0.45, 40, 3}), "temperature 0.45, angle 40, exposure 3");
  EXPECT_EQ(settings_text({-1, 30, -5}), "temperature -1, angle 30, exposure -5");
  // The sum is not the double nearest to 0.3, so a text of 0.3 would read back as another number.
  // It takes all 17 digits to keep it apart.
  EXPECT_EQ(shortest_decimal(0.1 + 0.2), "0.30000000000000004");
}

// A 1 x 1 GIF89a with a global table of two colours.
std::string tiny_gif() {
  // The lengths are spelled out because the bytes include zeros, which would end a plain literal.
  // They give 13 bytes of header, 6 of colour table (two colours of three bytes) and 16 for the
  // frame and trailer, 35 in all.
  return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) +
         std::string("\xff\x00\x00\x00\x00\xff", 6) +
         std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b", 16);
}

// Walks the blocks after the colour table the way a GIF reader does, and
// returns the offset of the first image descriptor (0x2c).
size_t first_frame(const std::string& gif) {
  // This start fits a table of two colours, as tiny_gif makes, and would be wrong for a larger
  // one.
  size_t at = 13 + 6;
  // Each sub-block opens with its length, so a step is that length plus one, until a length of
  // zero ends the extension. The cast to unsigned keeps lengths above 127 from turning negative
  // where char is signed. If no frame follows, the end of the data stops the walk.
  while (at < gif.size() && gif[at] == '\x21') {
    at += 2;  // introducer and label
    while (at < gif.size() && gif[at] != '\0') at += 1 + static_cast<unsigned char>(gif[at]);
    ++at;  // the terminator
  }
  return at;
}

TEST(BatchSettingsTag, GifCarriesTheXmpInAnExtensionReadersStepOver) {
  const std::string packet = packet_around("<rdf:Description rdf:about=\"\"/>");
  const std::string gif = tiny_gif();
  const std::string tagged = gif_with_xmp(gif, packet);
  ASSERT_GT(tagged.size(), gif.size());
  EXPECT_EQ(xmp_in_gif(tagged), packet);
  EXPECT_EQ(xmp_in_gif(gif), "");
  // The walk steps over the added extension by its length bytes alone. An extension that ended
  // wrongly would bring it out somewhere other than the original frame at offset 19, and the two
  // tails would differ.
  EXPECT_EQ(tagged.substr(first_frame(tagged)), gif.substr(19)) << "the frame moved or changed";
  EXPECT_EQ(tagged.substr(0, 19), gif.substr(0, 19));
  EXPECT_EQ(gif_with_xmp("not a gif at all", packet), "");
}

// The magic text in a colour table, or in an image's data, is no extension.
TEST(BatchSettingsTag, GifXmpIsOnlyWhatAnExtensionHolds) {
  // These bytes imitate the start of an XMP extension: introducer, label, the length 11 and the
  // eleven letters of the identifier. A plain search for them would be fooled.
  const std::string magic = "\x21\xff\x0bXMP DataXMP<x:xmpmeta/>";
  std::string gif = tiny_gif();
  // A global table of 16 colours (48 bytes) that holds the magic text.
  gif[10] = char(0x83);
  // The low three bits of the flag byte are 3, so the table has 2 to the power 3 + 1 = 16 colours.
  // The 6 old bytes make way for 48, with zeros filling what the magic text leaves.
  gif.replace(13, 6, magic + std::string(48 - magic.size(), '\0'));
  ASSERT_EQ(gif.size(), 13 + 48 + 16u);
  EXPECT_EQ(xmp_in_gif(gif), "");
  const std::string packet = packet_around("<rdf:Description rdf:about=\"\"/>");
  const std::string tagged = gif_with_xmp(gif, packet);
  // The imitation comes earlier in the file than the real extension, so reading the right packet
  // back shows that the table was skipped.
  EXPECT_EQ(xmp_in_gif(tagged), packet);
  // The extra space makes the second packet different from the first, so an old packet left in
  // front would be noticed.
  EXPECT_EQ(xmp_in_gif(gif_with_xmp(tagged, packet + " ")), packet + " ") << "replaced, not added";
}

}  // namespace

namespace {

// --light's light is recorded beside its setting and reads back exactly;
// a record without it (of --temperature, --auto or an earlier release)
// asked for none, and one with half of it or a temperature no light has is
// not ours to believe.
TEST(BatchSettingsTag, TheLightAskedForReadsBackAndOldRecordsHaveNone) {
  // A kelvin of 0 stands for daylight on either side, and 1667 and 25000 are the ends of the
  // accepted range. The decimal 3300.5 checks that fractions survive.
  const RecordedLight lights[] = {
      {true, 4000, 0}, {true, 3300.5, 5000}, {true, 0, 25000}, {true, 1667, 0}};
  for (const RecordedLight& light : lights) {
    ResultRecord record;
    record.settings = {-0.45, 41, 2};
    record.light = light;
    std::string packet;
    ASSERT_TRUE(xmp_with_record("", record, &packet));
    // A fresh record for each light keeps a value from the previous round from hiding a field that
    // was not read.
    ResultRecord read;
    ASSERT_TRUE(record_in_xmp(packet, &read)) << packet;
    EXPECT_TRUE(read.light.given) << packet;
    EXPECT_EQ(read.light.kelvin, light.kelvin) << packet;
    EXPECT_EQ(read.light.intended, light.intended) << packet;
    EXPECT_TRUE(same_settings(read.settings, record.settings)) << packet;
  }
  const std::string old =
      packet_around(std::string("<rdf:Description rdf:about=\"\" xmlns:qt=\"") + NS +
                    "\" qt:temperature=\"0.5\" qt:angle=\"30\" qt:exposure=\"0\"/>");
  ResultRecord read;
  ASSERT_TRUE(record_in_xmp(old, &read));
  EXPECT_FALSE(read.light.given);
  // The temperature, angle and exposure beside these fields are valid each time. The rows give one
  // light field without the other, a kelvin of 1000 that is below 1667, and a word that is no
  // number. Each must cause the whole record to be refused, not just its light.
  for (const char* fields : {" qt:lightKelvin=\"4000\"", " qt:intendedKelvin=\"0\"",
                             " qt:lightKelvin=\"1000\" qt:intendedKelvin=\"0\"",
                             " qt:lightKelvin=\"4000\" qt:intendedKelvin=\"warm\""}) {
    const std::string packet = packet_around(
        std::string("<rdf:Description rdf:about=\"\" xmlns:qt=\"") + NS +
        "\" qt:temperature=\"0.5\" qt:angle=\"30\" qt:exposure=\"0\"" + fields + "/>");
    EXPECT_FALSE(record_in_xmp(packet, &read)) << fields;
  }
}

}  // namespace
