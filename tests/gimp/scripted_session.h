// SPDX-License-Identifier: GPL-3.0-or-later
// The one headless GIMP 2.10 session that every scripted case of
// tests/gimp/ runs in: GIMP takes seconds to start.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "gimp_session.h"
#include "scratch.h"

struct ScriptedSession {
  GimpBatchResult result;
  std::string profile;
};

// Started on first use, with the cases of every file in one script
// (scripted_runs_test.cpp).
ScriptedSession& scripted_session();

// A test of the session's cases: it needs the session to have finished
// with no case failing in Script-Fu.
class ScriptedCases : public ::testing::Test {
 protected:
  void SetUp() override {
    session = &scripted_session().result;
    ASSERT_TRUE(session->finished) << session->errors;
    ASSERT_EQ(session->emitted.count("case-error"), 0u) << session->errors;
  }
  std::string one(const std::string& key) const { return first_emitted(session->emitted, key); }
  const GimpBatchResult* session = nullptr;
};

// The cases of images above 8 bits (high_precision_test.cpp), which write
// their input files into `profile`. They call the finders through
// emit-found, so they come after the finders' helpers in the script.
std::string high_precision_script(const std::string& profile);
// The renders they make, each of which traces one block.
size_t high_precision_renders();

// The light procedure's cases (light_runs_test.cpp) and the renders of the
// charts they correct, each of which traces one block.
std::string light_script();
size_t light_renders();

// Auto's cases on layers no light explains (auto_declined_test.cpp).
std::string auto_declined_script();
