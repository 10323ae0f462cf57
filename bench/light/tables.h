// SPDX-License-Identifier: GPL-3.0-or-later
// The tables light_bench prints.
#pragma once

void print_light_line_room();
void print_one_colour_table();
void print_lit_table();
