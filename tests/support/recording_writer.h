// A page writer for tests that writes down the calls it is given, one line
// each ("grid_char 36.00 744.00 a", "chinese_glyph 3 A440 ..."), so that a
// test of the typesetter or the codes checks what the page is told, not
// the bytes a writer would make of it. Chinese glyphs are drawn when their
// key is in `drawable` (all of them when it is empty).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "page/page_writer.h"

class RecordingWriter final : public PageWriter {
 public:
  std::vector<std::string> calls;
  std::set<CharCode> drawable;
  int drawable_asked = 0;  // how many times glyph_drawable was asked

  void begin_pass(const PassRecord& counted) override;
  void begin_document(const DocumentInfo& info) override;
  void end_document(int32_t pages) override;
  void begin_page(const PageStart& page) override;
  void end_page(bool showpage) override;
  void set_english_font(const EnglishFont& font) override;
  void set_colour(const Colour& colour) override;
  void set_line_width(float width) override;
  void set_glyph_rotation(int16_t degrees) override;
  void set_cell_size(float cell_x, float cell_y) override;
  void english_begin(float x, float y, bool outlined) override;
  void english_byte(unsigned char byte) override;
  void english_glyph(const char* name) override;
  void english_spaces(long n) override;
  void english_end() override;
  void grid_char(float x, float y, unsigned char byte, bool outlined) override;
  void grid_end() override;
  void centred_begin(float left, float right, double y) override;
  void centred_byte(unsigned char byte) override;
  void centred_end() override;
  bool chinese_glyph(int16_t font, const Character& c, float x, float y, float pitch,
                     const GlyphStyle& style) override;
  void chinese_end() override;
  bool glyph_drawable(int16_t font, const Character& c, const GlyphStyle& style) override;
  void line(float x1, float y1, float x2, float y2) override;
  void polyline(float x1, float y1, float x2, float y2, float x3, float y3) override;
  void stroke_rect(float x1, float y1, float x2, float y2) override;
  void fill_rect(float x, float y, float width, float height) override;
  void grid_cell(float x, float y) override;
  void pass_through_begin(float x, float y) override;
  void pass_through_bytes(const char* data, size_t len) override;
  void pass_through_end() override;
  void eps_begin(const EpsPlacement& place) override;
  void eps_bytes(const char* data, size_t len) override;
  void eps_end(bool ended_line) override;

  // The calls since the last take, and none kept.
  std::vector<std::string> take();
};
