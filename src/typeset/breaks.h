// The line breaking of -tw: English words wrapped at the column's right
// limit, and the rules of punctuation for Chinese and ASCII alike (no line
// starts with a closing mark, none ends with an opening one).
//
// Characters are held in a unit until the next one may begin a line; then
// the unit is placed whole: on the line where it fits, on the next line
// where it does not, or character by character where it is longer than a
// line. Closing marks that pass the limit by at most a cell hang in the
// margin. A unit never grows past a line's width, so nothing searches
// backwards further than one line.
#pragma once

#include <cstdint>

#include "typeset/typesetter.h"

// The class of a code point (typesetter.h).
BreakClass break_class(uint32_t code_point);

// True while the held characters are being placed: they go straight to
// the pen, and the right margin is the line breaking's to keep.
inline bool breaks_placing(const Typesetter& t) {
  return t.breaks.placing;
}

// Whether the characters go through the line breaking now: -tw is on (and
// -tr off) and the breaking is not itself placing them.
inline bool breaks_take(const Typesetter& t) {
  return t.style.wrap_layout == 1 && t.style.relaxed == 0 && !t.breaks.placing;
}

// A character for the line breaking: an English byte, or the character of
// a Chinese cell, classed by its code point.
void breaks_english(Typesetter& t, unsigned char ch);
void breaks_character(Typesetter& t, const Character& c, bool counted);

// Places what is held. Called before anything else is set or written (a
// run's end, a code, a line end, a tab, a page end).
void breaks_flush(Typesetter& t);

// A line ended: blanks at its start are the text's again.
void breaks_new_line(Typesetter& t);
