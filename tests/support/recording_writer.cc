/*
 * Turns the writer calls it receives into text, one string per call appended to `calls` in the
 * order they arrive, so that a sequence of drawing can be compared as a list of strings. Nothing
 * is drawn, and no begin is checked against its end. `glyph_drawable` is the exception: it leaves
 * `calls` alone and raises a counter. It shares `drawable` with `chinese_glyph`, so a question
 * about a glyph and the drawing of it get the same answer. `take` hands over what has been
 * gathered and starts the list afresh.
 */
#include "support/recording_writer.h"

#include <cstdio>

#include "base/sink.h"

namespace {

// Two decimals keep float noise out of the recorded text: 72 gives "72.00", and 10.004 gives
// "10.00", so a smaller difference than that does not show.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Four digits is a minimum, padded with zeros: 0x41 gives "0041", while a code point past FFFF
// such as 0x20000 keeps its five digits.
std::string hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

}  // namespace

// Of the whole pass record, only the glyph count goes into the text.
void RecordingWriter::begin_pass(const PassRecord& counted) {
  calls.push_back("begin_pass " + std::to_string(counted.glyphs.count));
}
void RecordingWriter::begin_document(const DocumentInfo& info) {
  calls.push_back("begin_document " + info.title);
}
void RecordingWriter::end_document(int32_t pages) {
  calls.push_back("end_document " + std::to_string(pages));
}
// A flag adds its word only when set, so a plain page reads as number, font name and size.
void RecordingWriter::begin_page(const PageStart& p) {
  calls.push_back("begin_page " + std::to_string(p.number) + (p.restart ? " restart" : "") +
                  (p.landscape ? " landscape" : "") + (p.upside_down ? " upside_down" : "") + " " +
                  p.font.name + " " + size_text(p.font.size));
}
void RecordingWriter::end_page(bool showpage) {
  calls.push_back(showpage ? "end_page" : "end_page without showpage");
}
void RecordingWriter::set_english_font(const EnglishFont& font) {
  calls.push_back("set_english_font " + font.name + " " + size_text(font.size));
}
// The text names the colour model, and only the values of that model are recorded.
void RecordingWriter::set_colour(const Colour& c) {
  calls.push_back(c.rgb ? "set_colour rgb " + std::to_string(c.red) + " " +
                              std::to_string(c.green) + " " + std::to_string(c.blue)
                        : "set_colour gray " + std::to_string(c.gray));
}
void RecordingWriter::set_line_width(float width) {
  calls.push_back("set_line_width " + num(width));
}
void RecordingWriter::set_glyph_rotation(int16_t degrees) {
  calls.push_back("set_glyph_rotation " + std::to_string(degrees));
}
void RecordingWriter::set_cell_size(float cell_x, float cell_y) {
  calls.push_back("set_cell_size " + size_text(cell_x) + " " + size_text(cell_y));
}
void RecordingWriter::english_begin(float x, float y, bool outlined) {
  calls.push_back("english_begin " + num(x) + " " + num(y) + (outlined ? " outlined" : ""));
}
// The cast appends the byte as a character, not a number; `centred_byte` writes hex instead.
void RecordingWriter::english_byte(unsigned char byte) {
  calls.push_back(std::string("english_byte ") + static_cast<char>(byte));
}
// `name` must be a null-terminated string, as it is joined on without a length.
void RecordingWriter::english_glyph(const char* name) {
  calls.push_back(std::string("english_glyph ") + name);
}
void RecordingWriter::english_spaces(long n) {
  calls.push_back("english_spaces " + std::to_string(n));
}
void RecordingWriter::english_end() {
  calls.push_back("english_end");
}
void RecordingWriter::grid_char(float x, float y, unsigned char byte, bool outlined) {
  calls.push_back("grid_char " + num(x) + " " + num(y) + " " + static_cast<char>(byte) +
                  (outlined ? " outlined" : ""));
}
void RecordingWriter::grid_end() {
  calls.push_back("grid_end");
}
void RecordingWriter::centred_begin(float left, float right, double y) {
  calls.push_back("centred_begin " + num(left) + " " + num(right) + " " + num(y));
}
void RecordingWriter::centred_byte(unsigned char byte) {
  calls.push_back("centred_byte " + hex(byte));
}
void RecordingWriter::centred_end() {
  calls.push_back("centred_end");
}
bool RecordingWriter::chinese_glyph(int16_t font, const Character& c, float x, float y, float pitch,
                                    const GlyphStyle& style) {
  // An empty `drawable` means every glyph can be drawn; once it holds a key, only the characters
  // listed can.
  const bool drawn = drawable.empty() || drawable.count(char_key(c)) != 0;
  // The call is recorded even when the glyph is not drawn, with " missing" at the end. Of the
  // style, only `cell_x` is kept.
  calls.push_back("chinese_glyph " + std::to_string(font) + " " + hex(c.big5) + " U+" +
                  hex(c.code_point) + " " + num(x) + " " + num(y) + " " + num(pitch) + " " +
                  size_text(style.cell_x) + (drawn ? "" : " missing"));
  return drawn;
}
void RecordingWriter::chinese_end() {
  calls.push_back("chinese_end");
}
// Must apply the same test as `chinese_glyph`. The asking is counted in `drawable_asked` and kept
// out of `calls`, so extra questions do not alter the recorded sequence.
bool RecordingWriter::glyph_drawable(int16_t, const Character& c, const GlyphStyle&) {
  ++drawable_asked;
  return drawable.empty() || drawable.count(char_key(c)) != 0;
}
void RecordingWriter::line(float x1, float y1, float x2, float y2) {
  calls.push_back("line " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2));
}
// All three points go into one entry, which keeps a polyline distinct from two `line` calls.
void RecordingWriter::polyline(float x1, float y1, float x2, float y2, float x3, float y3) {
  calls.push_back("polyline " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2) + " " +
                  num(x3) + " " + num(y3));
}
void RecordingWriter::stroke_rect(float x1, float y1, float x2, float y2) {
  calls.push_back("stroke_rect " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2));
}
void RecordingWriter::fill_rect(float x, float y, float width, float height) {
  calls.push_back("fill_rect " + num(x) + " " + num(y) + " " + num(width) + " " + num(height));
}
void RecordingWriter::grid_cell(float x, float y) {
  calls.push_back("grid_cell " + num(x) + " " + num(y));
}
void RecordingWriter::pass_through_begin(float x, float y) {
  calls.push_back("pass_through_begin " + num(x) + " " + num(y));
}
// `len` sets the extent, so the data needs no terminator and may hold zero bytes.
void RecordingWriter::pass_through_bytes(const char* data, size_t len) {
  calls.push_back("pass_through_bytes " + std::string(data, len));
}
void RecordingWriter::pass_through_end() {
  calls.push_back("pass_through_end");
}
void RecordingWriter::eps_begin(const EpsPlacement& p) {
  calls.push_back("eps_begin " + num(p.sx) + " " + num(p.sy) + " " + num(p.tx) + " " + num(p.ty) +
                  " " + p.name);
}
// Only the length is recorded, so how the data is split into calls shows, but its content does
// not.
void RecordingWriter::eps_bytes(const char*, size_t len) {
  calls.push_back("eps_bytes " + std::to_string(len));
}
void RecordingWriter::eps_end(bool ended_line) {
  calls.push_back(ended_line ? "eps_end" : "eps_end with a line end");
}

// The swap leaves `calls` empty, so a second take returns only what came after the first; the
// fixture relies on this to drop the calls of the page's start. `drawable` and `drawable_asked`
// are not reset.
std::vector<std::string> RecordingWriter::take() {
  std::vector<std::string> taken;
  taken.swap(calls);
  return taken;
}
