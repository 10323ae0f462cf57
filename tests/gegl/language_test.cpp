// SPDX-License-Identifier: GPL-3.0-or-later
// The operation's texts in German: what GIMP 3's filter dialog, menu and
// layer's list of filters show, and GIMP 2.10's GEGL tool, read from the
// class GEGL makes after loading the module from the build's folder, with
// the catalogue beside it. A program of its own: the language has to be
// chosen before GEGL makes the class.
#include <gegl.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "gegl_run.h"
#include "locales.h"

namespace {

TEST(GeglLanguage, TitleMenuAndPropertiesInGerman) {
  ASSERT_TRUE(scratch_locales().made) << scratch_locales().why;
  const ScopedEnvironment german(language_environment("de_DE.UTF-8"));
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  ASSERT_TRUE(gegl_start());

  const char* op = "quorvant:temperature";
  EXPECT_STREQ(gegl_operation_get_key(op, "title"), "Farbtemperatur als Ebenenfilter");
  EXPECT_STREQ(gegl_operation_get_key(op, "gimp:menu-label"), "Farbtemperatur als Ebenen_filter …");
  EXPECT_STREQ(gegl_operation_get_key(op, "description"),
               "Das Bild wärmer oder kühler machen und seine Belichtung korrigieren, als Filter");

  struct Property {
    const char* name;
    const char* nick;
    const char* blurb_start;  // the German tooltip of the plug-in's GIMP 3 dialog
  };
  const Property properties[] = {
      {"temperature", "Temperatur", "Positive Werte machen das Bild wärmer, negative kühler."},
      {"angle", "Winkel", "In welche Richtung sich die Farben verschieben: "},
      {"exposure", "Belichtungsausgleich", "Das Bild aufhellen oder abdunkeln, ohne "}};
  for (const Property& p : properties) {
    GParamSpec* property = gegl_operation_find_property(op, p.name);
    ASSERT_NE(property, nullptr) << p.name;
    EXPECT_STREQ(g_param_spec_get_nick(property), p.nick) << p.name;
    const std::string blurb = g_param_spec_get_blurb(property);
    EXPECT_EQ(blurb.rfind(p.blurb_start, 0), 0u) << blurb;
  }
}

}  // namespace
