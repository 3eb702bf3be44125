// Glyph fidelity: characters KIVO draws, rendered by Ghostscript, against
// the same glyphs rendered by FreeType from the same font, in the same box.
//
// About 300 characters sampled evenly over the Big5 range, and every
// character whose glyph is a composite, are typeset at 96 points and
// rendered at 144 dpi, 192 pixels to a cell, anti-aliased. FreeType renders
// each glyph's outline (in font units, composites resolved by FreeType)
// through the transform KIVO writes for the cell: the font box's corner to
// the cell's corner, scaled by the factors of the document's scale line
// (three decimals), anti-aliased. Both are cut at half coverage; the
// intersection over union of the two inks is taken per character, over
// the cell and a margin of 16 pixels.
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
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fonts/big5_unicode.h"
#include "fonts/debian_fonts.h"

namespace {

constexpr int kFontSize = 96;  // points: one cell
constexpr int kDpi = 144;      // 96 points at 144 dpi: 192 pixels
constexpr int kCellPixels = kFontSize * kDpi / 72;
constexpr int kMargin = 16;  // pixels around the cell in the comparison
constexpr int kWindow = kCellPixels + 2 * kMargin;
constexpr int kPage = 1300;  // points, square paper: 11 by 11 cells a page
constexpr int kPerLine = 11;
constexpr size_t kSampleCount = 300;

struct Gray {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // row 0 at the top; 0 black, 255 white
};

bool read_pgm(const std::string& path, Gray* image) {
  std::ifstream in(path, std::ios::binary);
  // The header's numbers, past the comments Ghostscript writes there.
  auto number = [&in]() {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    int v = 0;
    in >> v;
    return v;
  };
  std::string magic;
  in >> magic;
  image->width = number();
  image->height = number();
  const int max = number();
  in.get();
  if (magic != "P5" || max != 255 || image->width <= 0 || image->height <= 0) return false;
  image->pixels.resize(static_cast<size_t>(image->width) * image->height);
  in.read(reinterpret_cast<char*>(image->pixels.data()),
          static_cast<std::streamsize>(image->pixels.size()));
  return static_cast<bool>(in);
}

void write_pgm(const std::string& path, int width, int height, const std::vector<uint8_t>& px) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
}

// One character as the document draws it.
struct Drawn {
  int page = 0;
  uint8_t lead = 0, trail = 0;
  double x = 0, y = 0;    // the cell's lower-left corner, points
  double sx = 0, sy = 0;  // the scale line's factors
};

std::vector<Drawn> drawn_characters(const std::string& document) {
  std::vector<Drawn> found;
  std::istringstream lines(document);
  std::string line;
  int page = 0;
  double x = 0, y = 0, sx = 0, sy = 0;
  while (std::getline(lines, line)) {
    // A character's first line follows the "r " that ends the one before.
    if (line.compare(0, 4, "r s ") == 0) line.erase(0, 2);
    int n1, n2;
    double a, b;
    unsigned code;
    if (std::sscanf(line.c_str(), "%%%%Page: %d %d", &n1, &n2) == 2) {
      page = n1;
    } else if (std::sscanf(line.c_str(), "s %lf %lf scale", &a, &b) == 2 &&
               line.find("scale") != std::string::npos) {
      sx = a;
      sy = b;
    } else if (std::sscanf(line.c_str(), "s %lf %lf tr", &a, &b) == 2 &&
               line.find("rd rt") != std::string::npos) {
      x = a;
      y = b;
    } else if (line.size() == 6 && line.compare(0, 2, "d3") == 0 &&
               std::sscanf(line.c_str() + 2, "%4x", &code) == 1) {
      found.push_back(
          {page, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), x, y, sx, sy});
    }
  }
  return found;
}

struct Score {
  double iou = 0;
  uint8_t lead = 0, trail = 0;
  bool composite = false;
  std::vector<uint8_t> ours, theirs;  // the two windows, kWindow square
};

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

  FT_UInt glyph_of(uint8_t lead, uint8_t trail) const {
    const uint32_t u = big5_to_unicode(lead, trail);
    return u == 0 ? 0 : FT_Get_Char_Index(face_, u);
  }

  // Whether the glyph has an outline, and whether it is a composite.
  bool outline_of(FT_UInt glyph, bool* composite) const {
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0) return false;
    *composite = face_->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0) return false;
    return face_->glyph->outline.n_points > 0;
  }

  // The glyph through KIVO's transform for the cell, anti-aliased, into a
  // window whose top-left pixel is (left, top) of a page `page_pixels` high.
  std::vector<uint8_t> render(FT_UInt glyph, const Drawn& d, int left, int top,
                              int page_pixels) const {
    std::vector<uint8_t> coverage(static_cast<size_t>(kWindow) * kWindow, 0);
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0) return coverage;
    FT_Outline& outline = face_->glyph->outline;
    const double k = kDpi / 72.0;
    const double bottom = page_pixels - top - kWindow;  // the window's lower edge, y up
    for (int i = 0; i < outline.n_points; ++i) {
      const double fx = static_cast<double>(outline.points[i].x - face_->bbox.xMin);
      const double fy = static_cast<double>(outline.points[i].y - face_->bbox.yMin);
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

void check_fidelity(const DebianFont& font) {
  if (!font_installed(font)) GTEST_SKIP() << font.path << " not installed";
  FreeTypeFont ft(font);
  ASSERT_NE(ft.face(), nullptr);

  // Every Big5 character with an outline; every n-th of them, and all
  // whose glyphs are composites. (The line symbols among them KIVO draws
  // itself, as lines: they are not compared.)
  struct Candidate {
    uint8_t lead, trail;
    bool composite;
  };
  std::vector<Candidate> all;
  for (int lead = 0xA1; lead <= 0xF9; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!is_trail(trail)) continue;
      const FT_UInt g = ft.glyph_of(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      bool composite = false;
      if (g != 0 && ft.outline_of(g, &composite))
        all.push_back({static_cast<uint8_t>(lead), static_cast<uint8_t>(trail), composite});
    }
  }
  ASSERT_GT(all.size(), 10000u);
  std::vector<Candidate> sample;
  const size_t step = all.size() / (kSampleCount + 20);  // a few are line symbols
  for (size_t i = 0; i < all.size(); ++i)
    if (i % step == 0 || all[i].composite) sample.push_back(all[i]);

  std::string text;
  for (size_t i = 0; i < sample.size(); ++i) {
    text += static_cast<char>(sample[i].lead);
    text += static_cast<char>(sample[i].trail);
    if (i % kPerLine == kPerLine - 1) text += '\n';
  }
  TempDir dir;
  dir.write({"doc.txt", text});
  const std::string page = std::to_string(kPage);
  RunResult run =
      run_program({KIVO_BINARY, "-cd", "-fs", std::to_string(kFontSize), "-dx", "8", "-dy", "8",
                   "-pw", page, "-pl", page, "-fp", font.dir, "-fc3", font.name, "doc.txt"},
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

  const std::vector<Drawn> drawn = drawn_characters(run.out);
  ASSERT_LE(drawn.size(), sample.size());
  std::vector<Score> scores;
  Gray image;
  int loaded_page = 0;
  size_t composites = 0;
  size_t next = 0;  // the sample's characters are drawn in their order
  for (const Drawn& d : drawn) {
    while (next < sample.size() && (sample[next].lead != d.lead || sample[next].trail != d.trail))
      ++next;
    ASSERT_LT(next, sample.size()) << "a character drawn that is not in the sample";
    const Candidate& c = sample[next++];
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
    composites += s.composite;
    s.theirs = ft.render(ft.glyph_of(d.lead, d.trail), d, left, top, image.height);
    s.ours.resize(s.theirs.size());
    size_t both = 0, either = 0;
    for (int r = 0; r < kWindow; ++r) {
      for (int c = 0; c < kWindow; ++c) {
        const size_t w = static_cast<size_t>(r) * kWindow + c;
        // Ghostscript's gray is paper white, 255, to ink black, 0.
        s.ours[w] = static_cast<uint8_t>(
            255 - image.pixels[static_cast<size_t>(top + r) * image.width + left + c]);
        const bool a = s.ours[w] >= 128, b = s.theirs[w] >= 128;
        both += a && b;
        either += a || b;
      }
    }
    s.iou = either == 0 ? 0 : static_cast<double>(both) / static_cast<double>(either);
    scores.push_back(std::move(s));
  }
  ASSERT_GE(scores.size(), kSampleCount);
  std::sort(scores.begin(), scores.end(),
            [](const Score& a, const Score& b) { return a.iou < b.iou; });
  const double lowest = scores.front().iou;
  const double median = scores[scores.size() / 2].iou;
  char summary[200];
  std::snprintf(summary, sizeof summary,
                "%s: %zu characters (%zu composite), IoU median %.4f, lowest %.4f (%02X%02X)",
                font.name, scores.size(), composites, median, lowest, scores.front().lead,
                scores.front().trail);
  std::printf("[ fidelity ] %s\n", summary);
  ::testing::Test::RecordProperty("fidelity", summary);
  EXPECT_GE(median, 0.93) << summary;
  EXPECT_GE(lowest, 0.85) << summary;

  if (const char* dump = std::getenv("KIVO_FIDELITY_DUMP")) {
    for (size_t w = 0; w < 5 && w < scores.size(); ++w) {
      const Score& s = scores[w];
      std::vector<uint8_t> row(static_cast<size_t>(3 * kWindow) * kWindow);
      for (int r = 0; r < kWindow; ++r) {
        for (int c = 0; c < kWindow; ++c) {
          const size_t at = static_cast<size_t>(r) * kWindow + c;
          const size_t out = static_cast<size_t>(r) * 3 * kWindow + c;
          const bool a = s.ours[at] >= 128, b = s.theirs[at] >= 128;
          row[out] = static_cast<uint8_t>(255 - s.ours[at]);
          row[out + kWindow] = static_cast<uint8_t>(255 - s.theirs[at]);
          row[out + 2 * kWindow] = a && b ? 0 : a ? 96 : b ? 176 : 255;
        }
      }
      char name[64];
      std::snprintf(name, sizeof name, "/%s-worst%zu-%02X%02X.pgm", font.name, w + 1, s.lead,
                    s.trail);
      write_pgm(dump + std::string(name), 3 * kWindow, kWindow, row);
    }
  }
}

TEST(FontsFidelity, Bkai00mp) {
  check_fidelity(kBkai00mp);
}

TEST(FontsFidelity, UkaiTraditionalChineseFace) {
  check_fidelity(kUkaiTw);
}

}  // namespace
