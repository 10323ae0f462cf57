// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's own help pages, installed beside the executable.
#pragma once

// Registers the help domain whose index maps the dialog's help id to the
// installed page. Called from query.
void register_help_pages();
