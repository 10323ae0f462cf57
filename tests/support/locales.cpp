// SPDX-License-Identifier: GPL-3.0-or-later
#include "locales.h"

#include "process.h"
#include "scratch.h"

const ScratchLocales& scratch_locales() {
  static const ScratchLocales locales = [] {
    ScratchLocales made;
    made.path = make_temp_dir("quorvant-locales");
    for (const char* name : {"de_DE", "ja_JP", "nl_NL"}) {
      const ProcessResult result = run_program(
          {"/usr/bin/localedef", "-i", name, "-f", "UTF-8", made.path + "/" + name + ".UTF-8"}, {},
          made.path);
      if (result.exit_status != 0) {
        made.why = std::string("localedef ") + name + ": " + result.errors;
        return made;
      }
    }
    made.made = true;
    return made;
  }();
  return locales;
}

std::vector<std::string> language_environment(const std::string& locale) {
  return {"LOCPATH=" + scratch_locales().path, "LANG=" + locale,
          "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="};
}
