#include "ttf/glyphs.h"

#include <array>
#include <string>
#include <vector>

#include "driver/messages.h"
#include "driver/settings.h"
#include "ps/out.h"
#include "ttf/fonts.h"
#include "ttf/outline.h"
#include "ttf/reader.h"
#include "typeset/layout.h"

namespace {

// ---- The registry of procedures written ----------------------------------------
// One record per (font, code) whose procedure the document defines, in
// 1023 singly linked chains, new records at the front. The records live in
// one pool and link by index; a record taken back goes to a free list.

struct DefinedGlyph {
  int16_t font = 0;
  int16_t lead = 0;
  int16_t trail = 0;
  int32_t next = -1;
};

std::vector<DefinedGlyph> glyph_records;
std::array<int32_t, kGlyphChains> chain_heads = [] {
  std::array<int32_t, kGlyphChains> heads;
  heads.fill(-1);
  return heads;
}();
int32_t free_records = -1;
size_t live_records = 0;

// A bit per (font, code) that has a record, so that the lookup of a
// character already defined, the common case by far, walks no chain.
std::vector<uint64_t> defined_bits;  // font * 65536 + code, 64 to a word

bool defined_bit(int16_t font, uint8_t lead, uint8_t trail) {
  if (font < 0 || font >= kChineseFontCount || defined_bits.empty()) return false;
  const size_t i = static_cast<size_t>(font) << 16 | lead << 8 | trail;
  return (defined_bits[i >> 6] >> (i & 63)) & 1;
}

void set_defined_bit(int16_t font, uint8_t lead, uint8_t trail, bool on) {
  if (font < 0 || font >= kChineseFontCount) return;
  if (defined_bits.empty()) defined_bits.assign((size_t{kChineseFontCount} << 16) / 64, 0);
  const size_t i = static_cast<size_t>(font) << 16 | lead << 8 | trail;
  if (on) defined_bits[i >> 6] |= uint64_t{1} << (i & 63);
  else defined_bits[i >> 6] &= ~(uint64_t{1} << (i & 63));
}

void registry_clear() {
  std::vector<uint64_t>().swap(defined_bits);
  std::vector<DefinedGlyph>().swap(glyph_records);
  chain_heads.fill(-1);
  free_records = -1;
  live_records = 0;
}

bool record_is(const DefinedGlyph& g, int16_t font, uint8_t lead, uint8_t trail) {
  return g.font == font && g.lead == lead && g.trail == trail;
}

// ---- The glyph in hand -------------------------------------------------------------

// True from a glyph_load that built the path until the path is written.
bool path_ready = false;

std::string font_label(int16_t font) {
  return "Font no." + std::to_string(font) + " (" +
         font_slots[static_cast<size_t>(font)].file_name + ")";
}

void mark_unusable(FontSlot& slot, uint16_t glyph) {
  if (slot.glyph_unusable.empty()) slot.glyph_unusable.assign(65536, false);
  slot.glyph_unusable[glyph] = true;
}

const FontSlot* current_slot() {
  if (chinese_font < 0 || chinese_font >= kChineseFontCount) return nullptr;
  return &font_slots[static_cast<size_t>(chinese_font)];
}

}  // namespace

uint16_t glyph_chain(int16_t font, uint8_t lead, uint8_t trail) {
  uint16_t product = static_cast<uint16_t>(static_cast<int32_t>(font) * lead * trail);
  return static_cast<uint16_t>(product % kGlyphChains);
}

size_t glyph_chain_length(uint16_t chain) {
  size_t n = 0;
  if (chain >= kGlyphChains) return 0;
  for (int32_t r = chain_heads[chain]; r >= 0; r = glyph_records[static_cast<size_t>(r)].next) ++n;
  return n;
}

size_t glyph_record_count() { return live_records; }

bool glyph_defined(int16_t font, uint8_t lead, uint8_t trail) {
  if (defined_bit(font, lead, trail)) return true;
  uint16_t chain = glyph_chain(font, lead, trail);
  for (int32_t r = chain_heads[chain]; r >= 0; r = glyph_records[static_cast<size_t>(r)].next)
    if (record_is(glyph_records[static_cast<size_t>(r)], font, lead, trail)) return true;
  int32_t r;
  if (free_records >= 0) {
    r = free_records;
    free_records = glyph_records[static_cast<size_t>(r)].next;
  } else {
    r = static_cast<int32_t>(glyph_records.size());
    glyph_records.emplace_back();
  }
  glyph_records[static_cast<size_t>(r)] = DefinedGlyph{font, lead, trail, chain_heads[chain]};
  chain_heads[chain] = r;
  ++live_records;
  set_defined_bit(font, lead, trail, true);
  return false;
}

void ttf_make_undefined(int16_t font, uint8_t lead, uint8_t trail) {
  uint16_t chain = glyph_chain(font, lead, trail);
  int32_t* link = &chain_heads[chain];
  while (*link >= 0) {
    DefinedGlyph& g = glyph_records[static_cast<size_t>(*link)];
    if (record_is(g, font, lead, trail)) {
      int32_t r = *link;
      *link = g.next;
      g.next = free_records;
      free_records = r;
      --live_records;
      set_defined_bit(font, lead, trail, false);
      return;
    }
    link = &g.next;
  }
  fatal_error("Strange error in ttf_make_undefined()");
}

bool glyph_load(int16_t font, uint8_t lead, uint8_t trail) {
  path_ready = false;
  if (font < 0 || font >= kChineseFontCount) return false;
  FontSlot& slot = font_slots[static_cast<size_t>(font)];
  if (slot.state != 1 || slot.data == nullptr) return false;
  uint16_t glyph = 0;
  if (!ttf_lookup(font, lead, trail, &glyph)) return false;
  if (!slot.glyph_unusable.empty() && slot.glyph_unusable[glyph]) return false;

  std::string why;
  GlyphRead read = ttf_read_glyph(font, glyph, glyph_outline, &why);
  if (read == GlyphRead::ok) {
    // The path is built now, so that a glyph too large for one user path
    // is refused before anything of its character is written. Every point
    // costs at least two numbers of the path, so a glyph with more points
    // than that can never fit and is not walked at all.
    const bool can_fit = glyph_outline.point_count <= (kPathNumbersMax - 4) / 2;
    if (can_fit) path_build(glyph_outline, slot.width, slot.height);
    if (can_fit && path_fits()) {
      path_ready = true;
      return true;
    }
    if (!slot.size_reported) {
      slot.size_reported = true;
      print_message(font_label(font) + ": glyph " + std::to_string(glyph) +
                    " needs more than one PostScript user path can hold;"
                    " such characters are left as empty cells");
    }
    glyph_release();
  } else if (read == GlyphRead::damaged && !slot.damage_reported) {
    slot.damage_reported = true;
    print_message(font_label(font) + ": glyph " + std::to_string(glyph) + " is damaged (" + why +
                  "); characters with damaged glyphs are left as empty cells");
  }
  // Empty, damaged or too large: the same answer next time,
  // without reading the file again.
  mark_unusable(slot, glyph);
  return false;
}

void glyph_release() {
  clear_outline(glyph_outline);
  path_clear();
  path_ready = false;
}

namespace {

// What glyph_begin writes after the pen depends only on the sizes, the
// font box and the slant: it is formatted once for each combination met
// last.
struct BeginTail {
  int16_t fx = 0, fy = 0, italic = 0, italic_x = 0, italic_y = 0;
  double width = -1, height = -1;
  std::string text;
};
BeginTail begin_tail;

void append_fixed(std::string& to, double v, int decimals) {
  char buf[400];
  to.append(buf, format_fixed(buf, v, decimals));
}

const std::string& glyph_begin_tail(double width, double height) {
  const Settings& s = settings;
  BeginTail& t = begin_tail;
  if (t.fx == s.font_size_x && t.fy == s.font_size_y && t.width == width &&
      t.height == height && t.italic == s.italic &&
      (!s.italic || (t.italic_x == s.italic_x && t.italic_y == s.italic_y)))
    return t.text;
  t.fx = s.font_size_x;
  t.fy = s.font_size_y;
  t.width = width;
  t.height = height;
  t.italic = s.italic;
  t.italic_x = s.italic_x;
  t.italic_y = s.italic_y;
  const double fx = s.font_size_x, fy = s.font_size_y;
  std::string& text = t.text;
  text = " tr ";
  append_fixed(text, fx / 2, 2);
  text += ' ';
  append_fixed(text, fy / 2, 2);
  text += " tr rd rt ";
  // The negation is taken on the integer size, so a size of 0 gives 0.00.
  append_fixed(text, static_cast<double>(-s.font_size_x) / 2, 2);
  text += ' ';
  append_fixed(text, static_cast<double>(-s.font_size_y) / 2, 2);
  text += " tr\ns ";
  append_fixed(text, fx / width, 3);
  text += ' ';
  append_fixed(text, fy / height, 3);
  text += " scale ";
  if (s.italic) {
    text += "[1 ";
    append_fixed(text, s.italic_y / 100.0, 2);
    text += ' ';
    append_fixed(text, s.italic_x / 100.0, 2);
    text += " 1 0 0] concat\n";
  }
  text += '\n';
  return text;
}

}  // namespace

void glyph_begin() {
  out_str("s ");
  out_f2(layout.cur_x);
  out_char(' ');
  out_f2(layout.cur_y);
  const FontSlot* slot = current_slot();
  const double width = slot != nullptr ? slot->width : 0;
  const double height = slot != nullptr ? slot->height : 0;
  out_str(glyph_begin_tail(width, height));
}

void glyph_define(int16_t font, uint8_t lead, uint8_t trail) {
  if (!path_ready) {
    // An outline put in place without glyph_load: build its path here.
    const FontSlot* slot = current_slot();
    path_build(glyph_outline, slot != nullptr ? slot->width : 0,
               slot != nullptr ? slot->height : 0);
  }
  glyph_write_procedure(font, lead, trail);
  path_ready = false;
}

void glyph_draw(int16_t font, uint8_t lead, uint8_t trail) {
  char name[16];
  const size_t len = glyph_name_chars(name, font, lead, trail);
  name[len] = '\n';
  out_bytes(name, len + 1);
}

void glyph_end() {
  out_str(settings.outlined ? " o r\n" : " u r\n");
  out_str("r ");
}

void ttf_start() { registry_clear(); }

void ttf_finish() {
  for (int id = 0; id < kChineseFontCount; ++id)
    if (font_slots[static_cast<size_t>(id)].state != 0) ttf_release_font(static_cast<int16_t>(id));
  registry_clear();
}
