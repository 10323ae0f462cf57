// SPDX-License-Identifier: GPL-3.0-or-later
// Locales for the translation tests, made with localedef into a scratch
// folder once per test program, so that none needs installing: de_DE.UTF-8
// and ja_JP.UTF-8, which have our catalogue, and nl_NL.UTF-8, which has none.
#pragma once

#include <string>
#include <vector>

struct ScratchLocales {
  std::string path;  // for LOCPATH
  bool made = false;
  std::string why;  // localedef's complaint when not made
};

const ScratchLocales& scratch_locales();

// The environment that picks `locale` from LANG alone, in the scratch
// locales: LOCPATH, LANG, and LC_ALL, LC_MESSAGES and LANGUAGE emptied.
std::vector<std::string> language_environment(const std::string& locale);

// This process's environment with `assignments` (NAME=value each) in force,
// for the programs started while it lives (a GIMP inherits it); as it was
// again afterwards.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<std::string>& assignments);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  struct Saved {
    std::string name;
    bool was_set;
    std::string value;
  };
  std::vector<Saved> saved_;
};
