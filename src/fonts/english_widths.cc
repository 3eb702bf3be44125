// The width tables of the standard fonts and their lookup by name.
#include "fonts/english_widths.h"

#include <cstddef>

namespace {

using WidthTable = std::array<uint16_t, 256>;

// One standard font: its names, the widths of quotesingle and grave, and its
// codes' widths in its own encoding and in KIVO's Latin-1 encoding.
struct EnglishFontWidths {
  std::string_view name;
  std::string_view urw_name;
  uint16_t quotesingle;
  uint16_t grave;
  WidthTable standard;
  WidthTable latin1;
};

constexpr size_t kFontCount = 35;

constexpr std::array<EnglishFontWidths, kFontCount> kFonts = {{
#include "fonts/english_widths.inc"
}};

// The four tables of a font: own and Latin-1 encoding, each with the
// typographic quotes at 0x27 and 0x60 and with the straight ones.
struct FontTables {
  WidthTable standard;
  WidthTable latin1;
  WidthTable standard_straight;
  WidthTable latin1_straight;
};

constexpr WidthTable with_straight_quotes(WidthTable t, uint16_t quotesingle, uint16_t grave) {
  t[0x27] = quotesingle;
  t[0x60] = grave;
  return t;
}

constexpr std::array<FontTables, kFontCount> make_tables() {
  std::array<FontTables, kFontCount> tables{};
  for (size_t i = 0; i < kFontCount; ++i) {
    const EnglishFontWidths& f = kFonts[i];
    tables[i] = {f.standard, f.latin1, with_straight_quotes(f.standard, f.quotesingle, f.grave),
                 with_straight_quotes(f.latin1, f.quotesingle, f.grave)};
  }
  return tables;
}

constexpr std::array<FontTables, kFontCount> kTables = make_tables();

constexpr WidthTable make_fixed_pitch() {
  WidthTable t{};
  for (uint16_t& w : t) w = 600;
  return t;
}

constexpr WidthTable kFixedPitch = make_fixed_pitch();

}  // namespace

EnglishWidths english_widths(std::string_view name, bool latin1, bool straight_quotes) {
  for (size_t i = 0; i < kFontCount; ++i) {
    if (name != kFonts[i].name && name != kFonts[i].urw_name) continue;
    const FontTables& t = kTables[i];
    if (latin1) return {straight_quotes ? &t.latin1_straight : &t.latin1, true};
    return {straight_quotes ? &t.standard_straight : &t.standard, true};
  }
  return {&kFixedPitch, false};
}

std::string_view english_installed_name(std::string_view name) {
  for (const EnglishFontWidths& f : kFonts)
    if (name == f.name) return f.urw_name;
  return name;
}
