// The counting writer: the first pass of a two-pass document lays its
// pages out against it. It writes nothing; it counts the pages, the
// English fonts selected and the glyphs drawn (the PassRecord the second
// pass begins with), and answers whether a glyph can be drawn as the
// writer of the second pass, which it is made for, would.
#pragma once

#include "page/page_writer.h"

class CountingWriter final : public PageWriter {
 public:
  explicit CountingWriter(PageWriter& final) : final_(final) {}

  PassRecord record;

  void begin_pass(const PassRecord&) override {}
  void begin_document(const DocumentInfo&) override {}
  void end_document(int32_t) override {}
  void begin_page(const PageStart& page) override;
  void end_page(bool) override {}
  void set_english_font(const EnglishFont& font) override;
  void set_colour(const Colour&) override {}
  void set_line_width(float) override {}
  void set_glyph_rotation(int16_t) override {}
  void set_cell_size(float, float) override {}
  void english_begin(float, float, bool) override {}
  void english_byte(unsigned char) override {}
  void english_glyph(const char*) override {}
  void english_spaces(long) override {}
  void english_end() override {}
  void grid_char(float, float, unsigned char, bool) override {}
  void grid_end() override {}
  void centred_begin(float, float, double) override {}
  void centred_byte(unsigned char) override {}
  void centred_end() override {}
  bool chinese_glyph(int16_t font, const Character& c, float x, float y, float pitch,
                     const GlyphStyle& style) override;
  void chinese_end() override {}
  bool glyph_drawable(int16_t font, const Character& c, const GlyphStyle& style) override;
  void line(float, float, float, float) override {}
  void polyline(float, float, float, float, float, float) override {}
  void stroke_rect(float, float, float, float) override {}
  void fill_rect(float, float, float, float) override {}
  void grid_cell(float, float) override {}
  void pass_through_begin(float, float) override {}
  void pass_through_bytes(const char*, size_t) override {}
  void pass_through_end() override {}
  void eps_begin(const EpsPlacement&) override {}
  void eps_bytes(const char*, size_t) override {}
  void eps_end(bool) override {}

 private:
  PageWriter& final_;
  // A glyph counted before is drawable again while its font's cells keep
  // the size the final writer last said it could draw that font at.
  int16_t known_font_ = -1;
  float known_x_ = 0, known_y_ = 0;
};
