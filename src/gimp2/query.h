// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the procedure and its menu entry.
#pragma once

void query();
