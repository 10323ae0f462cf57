// SPDX-License-Identifier: GPL-3.0-or-later
// A private X server (Xvfb) and the xdotool/xclip moves a person would make
// in GIMP's windows.
#pragma once

#include <string>

struct XServer {
  int pid = -1;
  std::string display;  // ":N"
};

// Starts Xvfb on the first free display from :90 on (:300 inside the Debian
// 13 root) and waits until it takes connections. No window manager: it could
// swallow the Alt mnemonics.
XServer start_xvfb(const std::string& screen = "1280x1024x24");
void stop_xvfb(const XServer& server);

// Runs a shell command on the server's display and returns its standard
// output without the trailing newline.
std::string run_on_display(const XServer& server, const std::string& command);

// The id of the visible window whose name matches the regular expression,
// or "" when none appears within the timeout.
std::string wait_for_window(const XServer& server, const std::string& name_regex, int seconds);

// True once no visible window matches any more, within the timeout.
bool wait_for_window_gone(const XServer& server, const std::string& name_regex, int seconds);

// Focuses a spin button through its label's mnemonic (Alt+letter) and reads
// the text it shows, through the selection that Ctrl+A makes.
std::string read_field(const XServer& server, char mnemonic);

// Focuses the field the same way, replaces its text and commits it with Tab.
void type_field(const XServer& server, char mnemonic, const std::string& text);

void press_keys(const XServer& server, const std::string& keys);

// The same for the field after the widget a mnemonic reaches, one Tab on:
// the kelvin field beside a choice whose label has the mnemonic.
std::string read_next_field(const XServer& server, char mnemonic);
void type_next_field(const XServer& server, char mnemonic, const std::string& text);
