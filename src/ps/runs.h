// Text runs, grid cells, the stroked-line primitives and the English font
// selection. A run is open from its first character until close_run: an
// English run ("s X Y b (...) c r"), or under -tp a run of Chinese glyphs
// (type3.h) or of English characters on the grid. While one is open nothing
// but its characters may be written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class RunKind : unsigned char { none, english, chinese, grid };

// Asked before every character: kept where a call can read it inline, and
// written by the run writers alone.
namespace run_detail {
extern RunKind open_kind;
}  // namespace run_detail

inline RunKind open_run_kind() { return run_detail::open_kind; }
inline bool run_is_open() { return run_detail::open_kind != RunKind::none; }

// Opens an English run at the pen (x, y).
void open_run(float x, float y);
// Appends one byte to the open English run; '(', ')' and '\' get a
// backslash. A string holds at most kRunStringMax bytes as written (the
// limit of printers' strings): a longer run goes on in the next string,
// shown from where the last one ended.
constexpr size_t kRunStringMax = 65535;
void put_run_char(unsigned char ch);

// A glyph by name in the open English run, where the run's string would
// have a code the font's encoding does not name (straight quotes).
void put_run_glyph(const char* name);

// n spaces in the open English run: written as spaces up to
// kRunSpacesWritten, else as the move they make (a tab of thousands of
// spaces in a kerned run of -tna would write them all).
constexpr long kRunSpacesWritten = 256;
void put_run_spaces(long n);

// One byte of a PostScript string outside a run, escaped as in a run, and
// the bytes it takes.
void put_string_char(unsigned char ch);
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
void put_grid_char(float x, float y, unsigned char ch);
void write_grid_run_prologue();

// Writes the end of the open run, whichever it is; nothing when none is.
void close_run();

void draw_grid_cell(float x, float y);
void draw_segment(float x1, float y1, float x2, float y2);
void draw_polyline(float x1, float y1, float x2, float y2, float x3, float y3);
void select_english_font();

// The English fonts selected since english_fonts_used_reset, each once, in
// the order met (the fonts a document needs).
const std::vector<std::string>& english_fonts_used();
void english_fonts_used_reset();

// Back to the start of a run: no run open.
void runs_reset();
