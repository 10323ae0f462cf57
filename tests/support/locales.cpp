// SPDX-License-Identifier: GPL-3.0-or-later
#include "locales.h"

#include <cstdlib>

#include "process.h"
#include "scratch.h"

// Makes the test locales on first use and keeps them in a static for the rest of the process, and
// changes environment variables for the length of a scope. language_environment triggers the
// making through the path it needs, and its list can go straight to ScopedEnvironment.
const ScratchLocales& scratch_locales() {
  static const ScratchLocales locales = [] {
    ScratchLocales made;
    made.path = make_temp_dir("quorvant-locales");
    for (const char* name : {"de_DE", "ja_JP", "nl_NL"}) {
      const ProcessResult result = run_program(
          {"/usr/bin/localedef", "-i", name, "-f", "UTF-8", made.path + "/" + name + ".UTF-8"}, {},
          made.path);
      // The first failure ends the work, with made still false and the reason in why.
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

ScopedEnvironment::ScopedEnvironment(const std::vector<std::string>& assignments) {
  for (const std::string& assignment : assignments) {
    const size_t equals = assignment.find('=');
    const std::string name = assignment.substr(0, equals);
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, old != nullptr, old ? old : ""});
    setenv(name.c_str(), assignment.substr(equals + 1).c_str(), 1);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  // Undone last to first, so that a name assigned twice, A=1 then A=2, passes back through 1 to
  // its first value.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->was_set)
      setenv(it->name.c_str(), it->value.c_str(), 1);
    else
      unsetenv(it->name.c_str());
  }
}
