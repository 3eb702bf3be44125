// Helpers shared by the glyph engine's tests: fonts written to a scratch
// directory and opened as a font id of a test run, outlines put in place
// by hand, and a path buffer shown as a short path string.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fonts/reader.h"
#include "ps/writer.h"
#include "support/test_run.h"
#include "support/ttf_builder.h"

struct OpenResult {
  int16_t result = 0;                 // 1 open, -1 refused
  std::vector<std::string> messages;  // what the open said, in order
  // The messages one a line, as the run would show them (for the output
  // of a failing test).
  std::string text() const;
};

using Messages = std::vector<std::string>;

// Writes the bytes as DIR/fontN.ttf, names font id N so in the run's font
// table, points the run's font search at DIR (a path the user gave) and
// opens the font. Nothing else of the run is touched.
OpenResult open_font_bytes(TestRun& run, const TempDir& dir, const std::string& bytes,
                           int16_t id = 3);

// A font of the writer's own making, with the given glyphs after an empty
// .notdef, the code map and the box 0 0 1000 1000 unless told otherwise.
TtfFont simple_font(std::vector<TtfGlyph> glyphs, std::map<uint16_t, uint16_t> big5,
                    TtfBox box = TtfBox{0, 0, 1000, 1000});

// The glyphs the subset tests read, glyphs 1 to 5 after .notdef: a
// square, an arc (a quadratic curve), a composite of the two (the arc
// moved 300 across and 10 up), a square of 6,000 bytes of instructions
// (so that the glyphs after it lie farther than a page from those
// before), a small square.
std::vector<TtfGlyph> subset_test_glyphs();

// A glyph given as its glyf bytes.
TtfGlyph raw_glyph(const std::string& bytes);

// Overwrites the u32 at offset of the bytes.
void patch_u32(std::string& bytes, size_t offset, uint32_t v);
// The offset in a built .ttf of the directory record of tag (or npos).
size_t table_record_at(const std::string& file, const std::string& tag);

// One point of a hand-made outline.
struct ContourPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool on = true;
};
using Contour = std::vector<ContourPoint>;

// Puts the contours into glyph_outline (no origin move).
void set_outline(const std::vector<Contour>& contours);

// The points of the contours set_outline put in place, or of the glyph
// last loaded by glyph_load below, as the TrueType reader gives them (the
// cell's corner at the origin).
extern GlyphOutline glyph_outline;

// Opens font id of the run as a run does, with the name of the run's font
// table: 1 when open, -1 when refused, and what the open said.
OpenResult open_font(TestRun& run, int16_t id);

// Names font id NAME, points the run's font path (given by the user) at
// DIR alone and opens the font.
OpenResult open_font_in(TestRun& run, const std::string& dir, const std::string& name,
                        int16_t id = 3);

// The glyph engine's load of a Big5 code (the path built in run.ps.path,
// messages said to the run); when it succeeds, the glyph's points are read
// into glyph_outline as well.
bool glyph_load(TestRun& run, int16_t font, uint8_t lead, uint8_t trail);

// A path buffer as text: "B-20,-20,1020,1020 M100,100 L900,100 C.. Z".
std::string path_text(const PathBuffer& path);

// The walk of the contours (outline_from_contours) and path_build with the
// box, then the path as text.
std::string walk(const std::vector<Contour>& contours, uint16_t width = 1000,
                 uint16_t height = 1000, bool two_as_cubic = true);

// The definition glyph_write_procedure writes for the contours, as font 3,
// Big5 A4 40.
std::string definition(const std::vector<Contour>& contours, uint16_t width = 1000,
                       uint16_t height = 1000);

// The calls Chinese placement makes for one character at the run's pen,
// in the run's style (as the typesetter tells the writer), as the document
// bytes they write.
std::string draw_character(TestRun& run, int16_t font, uint8_t lead, uint8_t trail);
