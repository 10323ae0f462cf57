// SPDX-License-Identifier: GPL-3.0-or-later
// Our entries in GIMP's Colors menu, in every language we ship and in each
// GIMP whose catalogues are here: a mnemonic that none of GIMP's own entries
// at that level takes (GTK would otherwise cycle through them, one press
// each), different between our two entries, and the ellipsis as GIMP's
// catalogue for the language writes it. GIMP's labels come from its own
// .mo files (gimp20*.mo on the host, gimp30*.mo here or in the GIMP 3
// roots), ours from the catalogues the build compiled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "colors_menu.h"
#include "core/controls.h"
#include "gegl/op_names.h"
#include "mnemonic.h"
#include "mo_catalogue.h"

namespace {

// The one label the test leaves as it is: the English plug-in entry keeps
// its C, shared with GIMP's Curves, Hue-Chroma and RGB Clip; translations
// choose their own letter.
constexpr char KEPT_ENGLISH_LABEL[] = "_Color temperature...";

struct Gimp {
  std::string name;
  std::string root;     // the top of the system it is installed in
  std::string version;  // of its text domains: "20" or "30"
  bool has_layer_filter;
};

std::string locale_dir(const Gimp& gimp, const std::string& language) {
  return gimp.root + "/usr/share/locale/" + language + "/LC_MESSAGES/";
}

// The GIMPs whose German catalogue is here: GIMP 2.10 and GIMP 3 on this
// system, GIMP 3.0 and 3.2 in the roots scripts/gimp3-root.sh makes.
std::vector<Gimp> gimps_here() {
  const char* roots_variable = std::getenv("QUORVANT_ROOTS");
  const std::string roots = roots_variable ? roots_variable : "/var/cache/quorvant-temperature";
  const std::vector<Gimp> all = {{"GIMP 2.10", "", "20", false},
                                 {"GIMP 3 on this system", "", "30", true},
                                 {"GIMP 3.0 (trixie root)", roots + "/trixie-gimp3", "30", true},
                                 {"GIMP 3.2 (forky root)", roots + "/forky-gimp3", "30", true}};
  std::vector<Gimp> found;
  for (const Gimp& gimp : all)
    if (std::filesystem::exists(locale_dir(gimp, "de") + "gimp" + gimp.version + ".mo"))
      found.push_back(gimp);
  return found;
}

std::vector<std::string> our_languages() {
  std::ifstream linguas(QUORVANT_SOURCE_DIR "/po/LINGUAS");
  std::vector<std::string> languages;
  for (std::string line; std::getline(linguas, line);)
    if (!line.empty() && line[0] != '#') languages.push_back(line);
  return languages;
}

// GIMP's Colors-menu labels as that GIMP shows them in the language ("" for
// English, where it shows the ids).
std::vector<std::string> gimp_labels(const Gimp& gimp, const std::string& language) {
  std::vector<std::string> labels;
  for (const MenuEntry& entry : GIMP_COLORS_MENU) {
    std::string domain = std::string(entry.domain);
    domain.insert(4, gimp.version);  // "gimp" + "30" + "-std-plug-ins"
    const MoCatalogue catalogue =
        language.empty() ? MoCatalogue{}
                         : read_mo_catalogue(locale_dir(gimp, language) + domain + ".mo");
    labels.push_back(shown_text(catalogue, entry.context, entry.id));
  }
  return labels;
}

struct OurEntry {
  const char* what;
  const char* id;
};

void check_language(const Gimp& gimp, const std::string& language) {
  SCOPED_TRACE(gimp.name + ", " + (language.empty() ? "English" : language));
  std::vector<OurEntry> ours = {{"the plug-in's entry", MENU_LABEL}};
  if (gimp.has_layer_filter) ours.push_back({"the layer filter's entry", GEGL_OP_MENU_LABEL});
  const MoCatalogue catalogue = language.empty()
                                    ? MoCatalogue{}
                                    : read_mo_catalogue(QUORVANT_LOCALE_DIR "/" + language +
                                                        "/LC_MESSAGES/quorvant-temperature.mo");
  if (!language.empty()) {
    ASSERT_FALSE(catalogue.empty()) << "no catalogue of ours for " << language;
  }

  const std::vector<std::string> theirs = gimp_labels(gimp, language);
  std::set<std::string> their_endings;
  for (size_t i = 0; i < theirs.size(); ++i)
    if (!ellipsis_of(GIMP_COLORS_MENU[i].id).empty()) their_endings.insert(ellipsis_of(theirs[i]));

  std::set<std::string> our_keys;
  for (const OurEntry& entry : ours) {
    const std::string label = shown_text(catalogue, "", entry.id);
    const std::string key = mnemonic_key(label);
    EXPECT_NE(key, "") << entry.what << " \"" << label << "\" has no mnemonic";
    EXPECT_TRUE(our_keys.insert(key).second)
        << "our two entries share the key " << key << ": \"" << label << "\"";
    EXPECT_EQ(their_endings.count(ellipsis_of(label)), 1u)
        << entry.what << " \"" << label << "\" ends in \"" << ellipsis_of(label)
        << "\", which none of GIMP's entries in this language ends in";
    if (language.empty() && label == KEPT_ENGLISH_LABEL) continue;
    for (const std::string& their : theirs)
      EXPECT_NE(mnemonic_key(their), key)
          << entry.what << " \"" << label << "\" takes the key of GIMP's \"" << their << "\"";
  }
}

TEST(ColorsMenuMnemonics, OursAreFreeOfGimpsInEveryLanguage) {
  const std::vector<Gimp> gimps = gimps_here();
  if (gimps.empty()) GTEST_SKIP() << "no GIMP catalogues here";
  for (const Gimp& gimp : gimps) {
    std::cout << "checking against " << gimp.name << "\n";
    check_language(gimp, "");
    for (const std::string& language : our_languages()) check_language(gimp, language);
  }
}

// The table names GIMP's entries as its catalogues hold them: a misspelt
// id would be found in none, and its key would be English everywhere.
TEST(ColorsMenuMnemonics, EveryGimpEntryIsInGimpsGermanCatalogue) {
  const std::vector<Gimp> gimps = gimps_here();
  if (gimps.empty()) GTEST_SKIP() << "no GIMP catalogues here";
  for (const Gimp& gimp : gimps) {
    const std::vector<std::string> german = gimp_labels(gimp, "de");
    for (size_t i = 0; i < german.size(); ++i)
      EXPECT_NE(german[i], GIMP_COLORS_MENU[i].id) << gimp.name << " has no German for it";
  }
}

}  // namespace
