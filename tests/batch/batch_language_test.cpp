// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command in the user's language: German and Japanese, which have a
// catalogue, English where there is none, and in every language the
// per-file lines and the summary that scripts read, and numbers written
// with a point, in locales made for the test (tests/support/locales.h).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "auto_cases.h"
#include "batch_support.h"
#include "locales.h"

namespace {

const char PROGRAM_NAME[] = "quorvant-temperature-batch";

struct LanguageCase {
  const char* locale;
  std::vector<std::string> arguments;
  int exit_status;
  bool on_stdout;  // else stderr
  std::vector<std::string> shown;
};

TEST(BatchLanguage, HelpAndMistakesFollowTheLocale) {
  ASSERT_TRUE(scratch_locales().made) << scratch_locales().why;
  const std::string p = PROGRAM_NAME;
  const std::vector<LanguageCase> cases = {
      {"de_DE.UTF-8",
       {"--help"},
       0,
       true,
       {"Aufruf: " + p + " --temperature T [OPTION]... DATEI...\n",
        "  oder: " + p + " --auto [OPTION]... DATEI...\n", "Schreibt NAME-temperature.EXT\n",
        "(Vorgabe »-temperature«\n", "  " + p + " -t 0.3 urlaub/*.jpg\n"}},
      {"de_DE.UTF-8",
       {"-t", "5", "x.jpg"},
       2,
       false,
       {p + ": --temperature muss eine Zahl von -1 bis 1 sein (positiv wärmt, negativ kühlt), "
            "nicht »5«\n",
        "»" + p + " --help« gibt weitere Informationen.\n"}},
      {"de_DE.UTF-8",
       {"--angle=90", "-t", "0.2", "x.jpg"},
       2,
       false,
       {"--angle muss eine ganze Zahl von 1 bis 89 Grad sein, nicht »90«\n"}},
      {"de_DE.UTF-8", {"-t", "0.2"}, 2, false, {p + ": keine Bilddateien angegeben\n"}},
      {"ja_JP.UTF-8",
       {"--help"},
       0,
       true,
       {"使い方: " + p + " --temperature T [オプション]... ファイル...\n",
        "  または: " + p + " --auto [オプション]... ファイル...\n"}},
      {"ja_JP.UTF-8",
       {"-t", "5", "x.jpg"},
       2,
       false,
       {"--temperature は -1 から 1 までの数でなければなりません (正で暖かく、負で冷たく)",
        "詳しくは '" + p + " --help' を実行してください。\n"}},
      {"nl_NL.UTF-8",
       {"--help"},
       0,
       true,
       {"Usage: " + p + " --temperature T [OPTION]... FILE...\n",
        "  " + p + " -t 0.3 holiday/*.jpg\n"}},
      {"nl_NL.UTF-8",
       {"-t", "5", "x.jpg"},
       2,
       false,
       {p + ": --temperature must be a number from -1 to 1 (positive warms, negative cools), "
            "not '5'\n",
        "Try '" + p + " --help' for more information.\n"}},
      {"C", {"-t", "0.2"}, 2, false, {p + ": no image files given\n"}},
  };
  for (const LanguageCase& c : cases) {
    const std::string scratch = make_temp_dir("quorvant-language");
    std::vector<std::string> argv = {QUORVANT_BATCH_PATH};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandRun run = run_command(argv, language_environment(c.locale), scratch);
    const std::string& said = c.on_stdout ? run.output : run.errors;
    EXPECT_EQ(run.exit_status, c.exit_status) << c.locale << " " << c.arguments[0];
    for (const std::string& text : c.shown)
      EXPECT_NE(said.find(text), std::string::npos)
          << c.locale << " " << c.arguments[0] << " should show:\n"
          << text << "\nbut showed:\n"
          << said;
  }
}

// A German run on a real file: the temperature is read with its point, and
// the line and summary scripts parse are the English ones.
TEST(BatchLanguage, LinesForScriptsStayEnglish) {
  ASSERT_TRUE(scratch_locales().made) << scratch_locales().why;
  const std::string scratch = make_temp_dir("quorvant-language-run");
  vips_write(picture(24, 16, 3, 5), scratch + "/photo.png");
  const CommandRun run =
      run_command({QUORVANT_BATCH_PATH, "-t", "0.3", "-a", "40", scratch + "/photo.png"},
                  language_environment("de_DE.UTF-8"), scratch);
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_TRUE(exists(scratch + "/photo-temperature.png"));
  EXPECT_NE(run.output.find("[1/1] "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" -> "), std::string::npos) << run.output;
  // "24 x 16, 0.0 MP, 0.01 s": the figures with a point.
  EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(24 x 16, \d+\.\d MP, \d+\.\d\d s)")))
      << run.output;
  EXPECT_TRUE(
      std::regex_search(run.output, std::regex(R"(\n1 of 1 file done, 0 failed, in \d+\.\d s\n)")))
      << run.output;
}

// What a line takes from elsewhere is English too: --auto's words for what
// remains of a cast and for why it left a file as it is (shared with the
// dialogs, which speak German here), and the system's words for a file
// that is not there.
TEST(BatchLanguage, WordsFromElsewhereInTheLinesStayEnglish) {
  ASSERT_TRUE(scratch_locales().made) << scratch_locales().why;
  const std::string scratch = make_temp_dir("quorvant-language-words");
  // Grey under a light warmer than the setting reaches: a cast remains.
  unsigned char warm[3];
  lit_grey(128, 3000, warm);
  Pixels grey{32, 24, 3, {}};
  for (int i = 0; i < 32 * 24; ++i) grey.bytes.insert(grey.bytes.end(), warm, warm + 3);
  vips_write(grey, scratch + "/grey.png");
  // All yellow, with nothing grey: more likely the scene's colour.
  Pixels yellow{32, 24, 3, {}};
  for (int i = 0; i < 32 * 24; ++i) yellow.bytes.insert(yellow.bytes.end(), {200, 170, 40});
  vips_write(yellow, scratch + "/yellow.png");
  const CommandRun run = run_command({QUORVANT_BATCH_PATH, "--auto", scratch + "/grey.png",
                                      scratch + "/yellow.png", scratch + "/missing.png"},
                                     language_environment("de_DE.UTF-8"), scratch);
  EXPECT_NE(run.output.find("yellow.png: left as it is: a cast this strong is more often the "
                            "scene's color than the light's; for a photo under a very warm "
                            "light, give the light with --light\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.exit_status, 1) << run.output << run.errors;
  EXPECT_TRUE(std::regex_search(
      run.output, std::regex(R"(auto: temperature -1, angle \d+ \(a yellow cast of \d+ )"
                             R"(levels remains: the temperature cannot go further\))")))
      << run.output;
  EXPECT_NE(run.output.find("missing.png: FAILED: cannot read it: No such file or directory\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
