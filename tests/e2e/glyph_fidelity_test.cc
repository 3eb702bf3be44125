// Glyph fidelity: characters KIVO draws, rendered by Ghostscript, against
// the same glyphs rendered by FreeType from the same font, through the
// same transform, for each of Debian's Chinese fonts.
//
// 300 characters sampled evenly over the Big5 characters the font has a
// glyph for, and up to 100 more whose glyphs are composites (all of them
// where there are fewer), are typeset at 96 points and rendered at 144 dpi,
// 192 pixels to a cell, anti-aliased, in one Ghostscript run. FreeType
// renders the same glyph's outline, loaded in font units without hinting
// (composites resolved by FreeType), through the transform the document
// writes: the font is opened in this process as the run opens it, the
// outline's origin is moved to the corner of that cell (the font box, or the
// ideographic em box) and scaled by the factors of the document's scale
// line as written (three decimals for a font box, six significant digits
// for an em box), anti-aliased. Both are cut at half coverage; the
// intersection over union of the two inks is taken per character, over the
// cell and a margin of 16 pixels.
//
// With KIVO_FIDELITY_DUMP set to a directory, the worst five characters of
// each font are written there as PGM images: KIVO, FreeType, and the two
// overlaid (black both, dark gray KIVO only, light gray FreeType only).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/big5_unicode.h"
#include "e2e/harness.h"
#include "fonts/debian_fonts.h"
#include "fonts/font_slot.h"
#include "fonts/fonts.h"
#include "fonts/ttf_fixture.h"
#include "support/test_run.h"

namespace {

constexpr int kFontSize = 96;  // points: one cell
constexpr int kDpi = 144;      // 96 points at 144 dpi: 192 pixels
constexpr int kCellPixels = kFontSize * kDpi / 72;
constexpr int kMargin = 16;  // pixels around the cell in the comparison
constexpr int kWindow = kCellPixels + 2 * kMargin;
// 40 points between cells: 64 pixels of the gap beyond the window, so
// that glyphs reaching out of their cells stay out of their neighbours'
// windows.
constexpr int kGap = 40;
constexpr int kPerLine = 11;
constexpr int kPage = 72 + kPerLine * (kFontSize + kGap);  // points, square: 11 by 11 a page
constexpr size_t kSampleCount = 300;
constexpr size_t kCompositesMost = 100;
constexpr double kMedianLeast = 0.93;

void write_pgm(const std::string& path, int width, int height, const std::vector<uint8_t>& px) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
}

// One character as the document draws it.
struct Drawn {
  int page = 0;
  uint8_t lead = 0, trail = 0;
  double x = 0, y = 0;           // the cell's lower-left corner, points
  std::string scale_x, scale_y;  // the scale line's factors as written
  double sx = 0, sy = 0;         // and their values
};

std::vector<Drawn> drawn_characters(const std::string& document) {
  std::vector<Drawn> found;
  std::istringstream lines(document);
  std::string line;
  int page = 0;
  double x = 0, y = 0;
  std::string scale_x, scale_y;
  while (std::getline(lines, line)) {
    // A character's first line follows the "r " that ends the one before.
    if (line.compare(0, 4, "r s ") == 0) line.erase(0, 2);
    int n1, n2;
    double a, b;
    char ta[32], tb[32];
    unsigned code;
    if (std::sscanf(line.c_str(), "%%%%Page: %d %d", &n1, &n2) == 2) {
      page = n1;
    } else if (std::sscanf(line.c_str(), "s %31s %31s scale", ta, tb) == 2 &&
               line.find(" scale") != std::string::npos) {
      scale_x = ta;
      scale_y = tb;
    } else if (std::sscanf(line.c_str(), "s %lf %lf tr", &a, &b) == 2 &&
               line.find("rd rt") != std::string::npos) {
      x = a;
      y = b;
    } else if (line.size() == 6 && line.compare(0, 2, "d3") == 0 &&
               std::sscanf(line.c_str() + 2, "%4x", &code) == 1) {
      found.push_back({page, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), x, y,
                       scale_x, scale_y, std::strtod(scale_x.c_str(), nullptr),
                       std::strtod(scale_y.c_str(), nullptr)});
    }
  }
  return found;
}

// The cell of KIVO's own reading of the font: the corner the outlines are
// moved to and the sides the scale divides by.
struct KivoCell {
  int32_t x = 0, y = 0;
  uint16_t width = 0, height = 0;
  bool em = false;
};

// A scale factor as the document writes it for the cell.
std::string scale_text(double v, bool em) {
  char buf[32];
  std::snprintf(buf, sizeof buf, em ? "%.6g" : "%.3f", v);
  return buf;
}

struct Score {
  double iou = 0;
  uint8_t lead = 0, trail = 0;
  bool composite = false;
  std::vector<uint8_t> ours, theirs;  // the two windows, kWindow square
};

constexpr FT_Int32 kUnscaled = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

class FreeTypeFont {
 public:
  explicit FreeTypeFont(const DebianFont& f) {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, f.path, f.face, &face_) != 0) face_ = nullptr;
    if (face_ != nullptr) FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
  }
  ~FreeTypeFont() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FT_Face face() const { return face_; }

  // The glyph of FreeType's Unicode map for the character's code point,
  // else for its private-use one.
  FT_UInt glyph_of(uint8_t lead, uint8_t trail) const {
    const uint32_t u = big5_to_unicode(lead, trail);
    FT_UInt g = u == 0 ? 0 : FT_Get_Char_Index(face_, u);
    const uint32_t pua = big5_private_use(lead, trail);
    if (g == 0 && pua != 0) g = FT_Get_Char_Index(face_, pua);
    return g;
  }

  // Whether the glyph has an outline, and whether it is a composite.
  bool outline_of(FT_UInt glyph, bool* composite) const {
    if (FT_Load_Glyph(face_, glyph, kUnscaled | FT_LOAD_NO_RECURSE) != 0) return false;
    *composite = face_->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
    if (FT_Load_Glyph(face_, glyph, kUnscaled) != 0) return false;
    return face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face_->glyph->outline.n_points > 0;
  }

  // The glyph through KIVO's transform for the cell, anti-aliased, into a
  // window whose top-left pixel is (left, top) of a page `page_pixels` high.
  // FreeType puts a TrueType outline where TrueType rasterizers do, its
  // origin at the left side bearing's phantom point (xMin - lsb of hmtx).
  std::vector<uint8_t> render(FT_UInt glyph, const KivoCell& cell, const Drawn& d, int left,
                              int top, int page_pixels) const {
    std::vector<uint8_t> coverage(static_cast<size_t>(kWindow) * kWindow, 0);
    if (FT_Load_Glyph(face_, glyph, kUnscaled) != 0) return coverage;
    FT_Outline& outline = face_->glyph->outline;
    const double k = kDpi / 72.0;
    const double bottom = page_pixels - top - kWindow;  // the window's lower edge, y up
    for (int i = 0; i < outline.n_points; ++i) {
      const double fx = static_cast<double>(outline.points[i].x - cell.x);
      const double fy = static_cast<double>(outline.points[i].y - cell.y);
      const double px = k * (d.x + d.sx * fx) - left;
      const double py = k * (d.y + d.sy * fy) - bottom;
      outline.points[i].x = std::lround(px * 64);
      outline.points[i].y = std::lround(py * 64);
    }
    FT_Bitmap bitmap{};
    bitmap.rows = kWindow;
    bitmap.width = kWindow;
    bitmap.pitch = kWindow;
    bitmap.buffer = coverage.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    FT_Outline_Get_Bitmap(library_, &outline, &bitmap);
    return coverage;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

bool is_trail(int t) {
  return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE);
}

// The codes KIVO draws itself rather than from the font: the ideographic
// space (nothing) and the line symbols A2 71..A2 7D (lines).
bool drawn_by_kivo(int lead, int trail) {
  if (lead == 0xA1 && trail == 0x40) return true;
  return lead == 0xA2 && trail >= 0x71 && trail <= 0x7D && trail != 0x76 && trail != 0x79;
}

// One font and the least IoU any of its characters may reach.
struct FidelityCase {
  const DebianFont* font;
  double lowest_least;
};

const FidelityCase kFidelityCases[] = {
    {&kBkai00mp, 0.85},
    {&kBsmi00lp, 0.85},
    {&kUkaiTw, 0.85},
    {&kUmingTw, 0.85},
    // cwTeX Ming's hairlines are a pixel or two wide at 192 pixels to the
    // cell: Ghostscript's fill adjustment, which widens every filled path by
    // up to half a pixel on each side, makes them much heavier than FreeType
    // draws them, which cuts the IoU of its lightest characters.
    {&kCwming, 0.78},
    {&kCwkai, 0.85},
    {&kWqyZenhei, 0.85},
    {&kWqyMicrohei, 0.85},
    {&kNotoSansTc, 0.85},
    {&kNotoSerifTc, 0.85},
};

void PrintTo(const FidelityCase& c, std::ostream* os) {
  *os << c.font->label;
}

class GlyphFidelity : public ::testing::TestWithParam<FidelityCase> {};

TEST_P(GlyphFidelity, AsFreeTypeDrawsThem) {
  const DebianFont& font = *GetParam().font;
  if (!font_installed(font)) GTEST_SKIP() << font_absent(font);

  // The font as the run opens it, in this process: its cell and its map.
  auto here = make_test_run();
  const OpenResult opened = open_font_in(*here, font.dir, font.name);
  ASSERT_EQ(opened.result, 1) << opened.text();
  const FontSlot& slot = font_slot(here->fonts, 3);
  ASSERT_EQ(slot.file_name, font.path);
  ASSERT_EQ(slot.face, static_cast<uint32_t>(font.face));
  const KivoCell cell{slot.cell_x, slot.cell_y, slot.cell_width, slot.cell_height, slot.em_cell};
  ASSERT_GT(cell.width, 0);
  ASSERT_GT(cell.height, 0);

  FreeTypeFont ft(font);
  ASSERT_NE(ft.face(), nullptr);

  // Every Big5 character KIVO finds a glyph for that has an outline (the
  // same glyph as FreeType's map gives); 300 of them evenly, and up to 100
  // whose glyphs are composites.
  struct Candidate {
    uint8_t lead, trail;
    uint16_t glyph;
    bool composite;
  };
  std::vector<Candidate> all;
  size_t differ = 0;
  for (int lead = 0xA1; lead <= 0xF9; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!is_trail(trail) || drawn_by_kivo(lead, trail)) continue;
      const uint8_t l = static_cast<uint8_t>(lead), t = static_cast<uint8_t>(trail);
      uint16_t glyph = 0;
      if (!font_glyph_of(here->fonts, 3, big5_character(l, t), &glyph)) glyph = 0;
      const FT_UInt theirs = ft.glyph_of(l, t);
      if (glyph != theirs && ++differ <= 10)
        ADD_FAILURE() << std::hex << "Big5 " << lead << trail << ": KIVO glyph " << std::dec
                      << glyph << ", FreeType glyph " << theirs;
      bool composite = false;
      if (glyph != 0 && ft.outline_of(glyph, &composite)) all.push_back({l, t, glyph, composite});
    }
  }
  here.reset();  // the font is let go
  EXPECT_EQ(differ, 0u);
  ASSERT_GT(all.size(), 10000u);
  const size_t composites_all = static_cast<size_t>(
      std::count_if(all.begin(), all.end(), [](const Candidate& c) { return c.composite; }));
  // The i-th of n is taken when it reaches the next of `most` even steps.
  auto even_step = [](size_t i, size_t n, size_t most, size_t& taken) {
    const bool take = taken < most && i * most >= taken * n;
    taken += take;
    return take;
  };
  std::vector<Candidate> sample;
  size_t composites = 0;
  for (size_t i = 0, taken = 0, k = 0, taken_composite = 0; i < all.size(); ++i) {
    bool take = even_step(i, all.size(), kSampleCount, taken);
    if (all[i].composite && even_step(k++, composites_all, kCompositesMost, taken_composite))
      take = true;
    if (take) {
      sample.push_back(all[i]);
      composites += all[i].composite;
    }
  }

  std::string text;
  for (size_t i = 0; i < sample.size(); ++i) {
    text += static_cast<char>(sample[i].lead);
    text += static_cast<char>(sample[i].trail);
    if (i % kPerLine == kPerLine - 1) text += '\n';
  }
  TempDir dir;
  dir.write({"doc.txt", text});
  const std::string page = std::to_string(kPage);
  RunResult run = run_program({KIVO_BINARY, "-cd", "-fs", std::to_string(kFontSize), "-dx",
                               std::to_string(kGap), "-dy", std::to_string(kGap), "-pw", page,
                               "-pl", page, "-fp", font.dir, "-fc3", font.name, "doc.txt"},
                              dir.path);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(gs_check(run.out), "");
  dir.write({"doc.ps", run.out});
  RunResult gs = run_program(
      {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw",
       "-r" + std::to_string(kDpi), "-dGraphicsAlphaBits=4", "-dDEVICEWIDTHPOINTS=" + page,
       "-dDEVICEHEIGHTPOINTS=" + page, "-dFIXEDMEDIA", "-sOutputFile=page%d.pgm", "doc.ps"},
      dir.path);
  ASSERT_EQ(gs.status, 0) << gs.err;

  // Every sampled character is drawn, in its order, scaled as the cell says.
  const std::vector<Drawn> drawn = drawn_characters(run.out);
  ASSERT_EQ(drawn.size(), sample.size());
  const std::string want_x = scale_text(static_cast<double>(kFontSize) / cell.width, cell.em);
  const std::string want_y = scale_text(static_cast<double>(kFontSize) / cell.height, cell.em);
  std::vector<Score> scores;
  Gray image;
  int loaded_page = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Drawn& d = drawn[i];
    const Candidate& c = sample[i];
    ASSERT_TRUE(d.lead == c.lead && d.trail == c.trail) << "drawn out of order at " << i;
    ASSERT_EQ(d.scale_x, want_x);
    ASSERT_EQ(d.scale_y, want_y);
    if (d.page != loaded_page) {
      ASSERT_TRUE(read_pgm(dir.path + "/page" + std::to_string(d.page) + ".pgm", &image));
      loaded_page = d.page;
    }
    const double k = kDpi / 72.0;
    const int left = static_cast<int>(std::floor(k * d.x)) - kMargin;
    const int top = static_cast<int>(std::floor(k * (kPage - d.y - kFontSize))) - kMargin;
    ASSERT_TRUE(left >= 0 && top >= 0 && left + kWindow <= image.width &&
                top + kWindow <= image.height);
    Score s;
    s.lead = d.lead;
    s.trail = d.trail;
    s.composite = c.composite;
    s.theirs = ft.render(c.glyph, cell, d, left, top, image.height);
    s.ours.resize(s.theirs.size());
    size_t both = 0, either = 0;
    for (int r = 0; r < kWindow; ++r) {
      for (int col = 0; col < kWindow; ++col) {
        const size_t w = static_cast<size_t>(r) * kWindow + col;
        // Ghostscript's gray is paper white, 255, to ink black, 0.
        s.ours[w] = static_cast<uint8_t>(
            255 - image.pixels[static_cast<size_t>(top + r) * image.width + left + col]);
        const bool a = s.ours[w] >= 128, b = s.theirs[w] >= 128;
        both += a && b;
        either += a || b;
      }
    }
    s.iou = either == 0 ? 0 : static_cast<double>(both) / static_cast<double>(either);
    scores.push_back(std::move(s));
  }
  std::sort(scores.begin(), scores.end(),
            [](const Score& a, const Score& b) { return a.iou < b.iou; });
  const Score& worst = scores.front();
  const double lowest = worst.iou;
  const double median = scores[scores.size() / 2].iou;
  char summary[240];
  std::snprintf(summary, sizeof summary,
                "%s: %zu characters (%zu composite), cell %d %d %u %u (%s), IoU median %.4f, "
                "lowest %.4f (%02X%02X U+%04X)",
                font.label, scores.size(), composites, cell.x, cell.y, cell.width, cell.height,
                cell.em ? "em" : "font box", median, lowest, worst.lead, worst.trail,
                big5_to_unicode(worst.lead, worst.trail));
  std::printf("[ fidelity ] %s\n", summary);
  RecordProperty("characters", static_cast<int>(scores.size()));
  char number[16];
  std::snprintf(number, sizeof number, "%.4f", median);
  RecordProperty("median_iou", number);
  std::snprintf(number, sizeof number, "%.4f", lowest);
  RecordProperty("lowest_iou", number);
  std::snprintf(number, sizeof number, "%02X%02X", worst.lead, worst.trail);
  RecordProperty("worst", number);
  EXPECT_GE(median, kMedianLeast) << summary;
  EXPECT_GE(lowest, GetParam().lowest_least) << summary;

  if (const char* dump = std::getenv("KIVO_FIDELITY_DUMP")) {
    for (size_t w = 0; w < 5 && w < scores.size(); ++w) {
      const Score& s = scores[w];
      std::vector<uint8_t> row(static_cast<size_t>(3 * kWindow) * kWindow);
      for (int r = 0; r < kWindow; ++r) {
        for (int col = 0; col < kWindow; ++col) {
          const size_t at = static_cast<size_t>(r) * kWindow + col;
          const size_t out = static_cast<size_t>(r) * 3 * kWindow + col;
          const bool a = s.ours[at] >= 128, b = s.theirs[at] >= 128;
          row[out] = static_cast<uint8_t>(255 - s.ours[at]);
          row[out + kWindow] = static_cast<uint8_t>(255 - s.theirs[at]);
          row[out + 2 * kWindow] = a && b ? 0 : a ? 96 : b ? 176 : 255;
        }
      }
      char name[96];
      std::snprintf(name, sizeof name, "/%s-worst%zu-%02X%02X.pgm", font.label, w + 1, s.lead,
                    s.trail);
      write_pgm(dump + std::string(name), 3 * kWindow, kWindow, row);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FontsFidelity, GlyphFidelity, ::testing::ValuesIn(kFidelityCases),
                         [](const auto& info) { return std::string(info.param.font->label); });

}  // namespace
