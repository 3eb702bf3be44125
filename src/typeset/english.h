// English characters: fixed cells or kerned runs.
#pragma once

#include <cstdint>

#include "typeset/typesetter.h"

void place_english(Typesetter& t, unsigned char ch);

// A tab: tab_spaces spaces, as place_english(' ') places each, in a time
// that does not grow with their number where the spaces only move the pen.
void place_tab(Typesetter& t);
void place_in_run(Typesetter& t, unsigned char ch);

// How far the character moves the pen as it is drawn: its cell in fixed
// mode; in kerned mode its width in the current English font (the
// standard fonts' metrics), which the interpreter sets it with.
float english_advance_of(Typesetter& t, unsigned char ch);

// Where the next English character is drawn: the pen, or in kerned mode
// the end of the open run's text (and its held blank).
float english_pen_x(Typesetter& t);

// A fixed English cell's advance.
float english_cell(const Typesetter& t);

// -ln: the line's number, right-aligned in the gutter left of the line's
// limit, a blank before the text, in fixed English cells; the pen and the
// line are as they were.
void number_line(Typesetter& t, uint64_t number);
