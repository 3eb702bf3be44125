// Glyph outlines as PostScript: the path buffer, filled from the fonts
// room's outline record, and the writer of the encoded user path that
// defines a character's procedure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/sink.h"
#include "fonts/fonts.h"
#include "ps/writer.h"

// Operator codes of an encoded user path.
constexpr uint8_t kOpSetbbox = 0;
constexpr uint8_t kOpMoveto = 1;
constexpr uint8_t kOpLineto = 3;
constexpr uint8_t kOpCurveto = 5;
constexpr uint8_t kOpClosepath = 10;

// What one encoded user path can hold: its data string (a 4-byte header
// and 2 bytes a number) and its operator string are PostScript strings of
// at most 65,535 bytes.
constexpr size_t kPathNumbersMax = 32765;
constexpr size_t kPathOpBytesMax = 65535;
// A repeat-count byte counts at most this many equal operators.
constexpr size_t kOpRunMax = 223;
// Every point of an outline costs the path at least two numbers, besides
// the four of the box: a glyph with more points can never fit.
constexpr size_t kPathPointsMax = (kPathNumbersMax - 4) / 2;

// A cell side longer than this cannot be written, with the path's margin
// of 20 units, in the 16-bit numbers of a user path: the fonts room
// refuses fonts whose cells are longer.
constexpr int32_t kPathBoxSideMax = 32767 - 20;

// The path buffer (writer.h), one for the writer, empty between glyphs.
void path_clear(PathBuffer& p);
void path_setbbox(PathBuffer& p, int16_t llx, int16_t lly, int16_t urx, int16_t ury);
void path_moveto(PathBuffer& p, int16_t x, int16_t y);
void path_lineto(PathBuffer& p, int16_t x, int16_t y);
void path_curveto(PathBuffer& p, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                  int16_t y3);
void path_closepath(PathBuffer& p);

// Fills the path buffer from the outline: setbbox with the cell (width,
// height) and its margin of 20, widened where the path reaches further;
// the segments in order, every coordinate truncated toward zero as it is
// written; a quadratic curve raised to the cubic with control points
// (2p + start) / 3 and (2p + end) / 3 from the exact points; one
// closepath at the end (every contour ends at its start, and ufill closes
// each subpath).
void path_build(PathBuffer& p, const Outline& outline, uint16_t width, uint16_t height);

// Bytes of the operator string once equal operators are counted in runs.
size_t path_op_bytes(const PathBuffer& p);
// True when the buffer fits one encoded user path.
bool path_fits(const PathBuffer& p);

// The procedure name of a character of a font: for a Big5 code "d", then
// the font id, the lead byte and the trail byte (always two digits) in
// lowercase hexadecimal; for a Unicode character "d", the font id, "u" and
// the code point.
std::string glyph_name(int16_t font, CharCode c);
// The same into a buffer of at least 16 bytes; returns its length.
size_t glyph_name_chars(char* buf, int16_t font, CharCode c);

// Writes the buffer as the procedure definition of the character and
// empties it.
void glyph_write_procedure(Sink& out, PathBuffer& p, int16_t font, CharCode c);
