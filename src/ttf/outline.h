// Glyph outline to PostScript: the path buffer, the walk that turns a
// glyph's quadratic contours into moveto, lineto and curveto, and the
// writer of the encoded user path that defines a character's procedure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GlyphOutline;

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

// The path buffer, one for the engine, empty between glyphs.
extern std::vector<int16_t> path_numbers;
extern std::vector<uint8_t> path_ops;

void path_clear();
void path_setbbox(int16_t llx, int16_t lly, int16_t urx, int16_t ury);
void path_moveto(int16_t x, int16_t y);
void path_lineto(int16_t x, int16_t y);
void path_curveto(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3);
void path_closepath();

// A point of the curve arithmetic: midpoints keep their half.
struct PathPoint {
  double x = 0;
  double y = 0;
};

// The curves of a run of off-curve points `run`, from `start` to `end`.
// Exactly two points are the two cubic control points; one point, or three
// or more, are each the exact cubic form of one quadratic piece, with the
// pieces meeting at the (16-bit) midpoints of neighbouring points.
void glyph_add_curves(PathPoint start, const std::vector<PathPoint>& run, PathPoint end);

// Fills the path buffer from the outline: setbbox with the font box
// (width, height) and its margin of 20, widened where the path reaches
// further; each contour walked from its first on-curve point; one
// closepath at the end.
void path_build(const GlyphOutline& outline, uint16_t width, uint16_t height);

// Bytes of the operator string once equal operators are counted in runs.
size_t path_op_bytes();
// True when the buffer fits one encoded user path.
bool path_fits();

// "d", then font id, lead byte and trail byte in lowercase hexadecimal.
std::string glyph_name(int16_t font, uint8_t lead, uint8_t trail);
// The same into a buffer of at least 12 bytes; returns its length.
size_t glyph_name_chars(char* buf, int16_t font, uint8_t lead, uint8_t trail);

// Writes the buffer as the procedure definition of the code and empties it.
void glyph_write_procedure(int16_t font, uint8_t lead, uint8_t trail);
