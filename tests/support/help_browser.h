// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in web browser for GIMP's help, for GIMP 2.10 and GIMP 3 alike.
//
// With help-browser set to web-browser, GIMP's help plug-in looks the help id
// up in the domain's gimp-help.xml and hands the page's URI to the
// plug-in-web-browser procedure, which opens it with gtk_show_uri (GTK 2) or
// gtk_show_uri_on_window (GTK 3): both ask GIO for the default application
// of the page's type. A desktop entry and a mimeapps.list in private XDG
// folders make that application a script that writes down the URIs it is
// given, so a test can see where the Help button leads.
//
// Header-only so that test programs of either GIMP can use it without
// another library.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

struct StubBrowser {
  std::string folder;
  std::string log;  // one page a line, as the browser was given it
};

// Writes the script and the XDG files into `folder` and points this
// process's XDG_DATA_HOME and XDG_CONFIG_HOME at them, so that a GIMP
// started afterwards (and the plug-ins it starts) inherit the choice.
inline StubBrowser install_stub_browser(const std::string& folder) {
  StubBrowser browser{folder, folder + "/opened.txt"};
  const std::string script = folder + "/browser.sh";
  std::ofstream(script) << "#!/bin/sh\nfor uri in \"$@\"; do printf '%s\\n' \"$uri\" >> '"
                        << browser.log << "'; done\n";
  chmod(script.c_str(), 0755);
  for (const char* sub : {"/data", "/data/applications", "/config"})
    mkdir((folder + sub).c_str(), 0755);
  std::ofstream(folder + "/data/applications/quorvant-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Help recorder\nExec=" << script
      << " %u\nMimeType=text/html;x-scheme-handler/file;\nNoDisplay=true\n";
  std::ofstream(folder + "/config/mimeapps.list")
      << "[Default Applications]\ntext/html=quorvant-test-browser.desktop\n"
         "x-scheme-handler/file=quorvant-test-browser.desktop\n";
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  return browser;
}

// The first URI the browser was asked to open, or "" when none came within
// the timeout.
inline std::string wait_for_opened(const StubBrowser& browser, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    std::ifstream in(browser.log);
    std::string line;
    if (std::getline(in, line) && !line.empty()) return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// The help pages as the plug-in installs them: docs/help/ of the source tree
// copied into help/ of the folder that holds the plug-in's executable.
inline void copy_help_pages(const std::string& plugin_folder) {
  std::string source = __FILE__;  // .../tests/support/help_browser.h
  source.erase(source.rfind("/tests/support/"));
  const std::string command = "mkdir -p '" + plugin_folder + "' && cp -R '" + source +
                              "/docs/help' '" + plugin_folder + "/help'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot copy " + command);
}

// True when the browser was asked for our installed page in `language` (a
// folder of docs/help): the file URI GIMP hands over, or the path GIO turns
// a local file URI into for an application whose command line takes %u (it
// keeps URIs only when they carry a fragment).
inline bool opened_our_page(const std::string& opened, const std::string& plugin_folder,
                            const std::string& language = "en") {
  const std::string page = plugin_folder + "/help/" + language + "/index.html";
  return opened == "file://" + page || opened == page;
}
