// Text runs, grid cells, the stroked-line primitives and the English font
// selection. A run is open from its first character until close_run: an
// English run ("s X Y b (...) c r"), or under -tp a run of Chinese glyphs
// (type3.h) or of English characters on the grid. While one is open nothing
// but its characters may be written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ps/writer.h"

// Asked before every character; written by the run writers alone.
inline RunKind open_run_kind(const PsWriter& w) {
  return w.open_kind;
}
inline bool run_is_open(const PsWriter& w) {
  return w.open_kind != RunKind::none;
}

// Opens an English run at the pen (x, y), outlined as w.english_outlined.
void open_run(PsWriter& w, float x, float y);
// Appends one byte to the open English run; '(', ')' and '\' get a
// backslash. A string holds at most kRunStringMax bytes as written (the
// limit of printers' strings): a longer run goes on in the next string,
// shown from where the last one ended.
constexpr size_t kRunStringMax = 65535;
void put_run_char(PsWriter& w, unsigned char ch);

// A glyph by name in the open English run, where the run's string would
// have a code the font's encoding does not name (straight quotes).
void put_run_glyph(PsWriter& w, const char* name);

// n spaces in the open English run: written as spaces up to
// kRunSpacesWritten, else as the move they make (a tab of thousands of
// spaces in a kerned run of -tna would write them all).
constexpr long kRunSpacesWritten = 256;
void put_run_spaces(PsWriter& w, long n);

// One byte of a PostScript string outside a run, escaped as in a run, and
// the bytes it takes.
void put_string_char(Sink& out, unsigned char ch);
inline size_t string_char_bytes(unsigned char ch) {
  return ch == '(' || ch == ')' || ch == '\\' ? 2 : 1;
}

// Under -tp, English characters of the fixed grid: one string a line, with
// the left edge of its first cell and the cells' pitch, shown a character
// at a time at the left edge of its cell, each where "s X Y b (c) c r"
// would put it (the X and Y of that form, in hundredths). A character goes
// on in the open grid run when it is on the run's line at the next cell;
// else the run is closed and the character begins one. A blank begins no
// run. Written by kE (kO for outlined text), which write_grid_run_prologue
// defines.
void put_grid_char(PsWriter& w, float x, float y, unsigned char ch, bool outlined);
void write_grid_run_prologue(PsWriter& w);

// Writes the end of the open run, whichever it is; nothing when none is.
void close_run(PsWriter& w);

void draw_grid_cell(PsWriter& w, float x, float y);
void draw_segment(PsWriter& w, float x1, float y1, float x2, float y2);
void draw_polyline(PsWriter& w, float x1, float y1, float x2, float y2, float x3, float y3);
// Selects the English font (and records it among the fonts the document
// needs, w.english_fonts_used).
void select_english_font(PsWriter& w, const EnglishFont& font);
