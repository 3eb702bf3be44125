/*
 * Builds OpenType test fonts by running a Python script and gives the two texts by which their
 * drawn paths can be compared. Recipes are assembled as JSON from contour lists and handed to the
 * script, whose output file comes back as a byte string. From the same contour lists one function
 * writes the expected path, while another decodes the encoded path found in a produced document.
 * Both write the same notation, so a plain string comparison decides. The availability check
 * should come first, because building a font without Python or fontTools records a test failure
 * instead of a skip.
 */
#include "support/cff_fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "e2e/harness.h"

namespace {

const char* const kPython = "/usr/bin/python3";

std::string builder_script() {
  return std::string(KIVO_SOURCE_DIR) + "/tests/support/cff_builder.py";
}

}  // namespace

// The probe runs in the initializer of a static, so Python is started at most once per process and
// later calls return the stored answer.
const std::string& cff_builder_unavailable() {
  static const std::string why = [] {
    if (::access(kPython, X_OK) != 0)
      return std::string(kPython) + " is not installed (Debian's python3); no CFF test fonts";
    RunResult r = run_program({kPython, "-c", "import fontTools.fontBuilder"}, "");
    if (r.status != 0)
      return std::string(kPython) +
             " has no fontTools (Debian's python3-fonttools); no CFF test fonts";
    return std::string();
  }();
  return why;
}

std::string cff_font(const std::string& recipe) {
  TempDir dir;
  RunResult r = run_program({kPython, builder_script(), "font"}, dir.path, recipe);
  // The file is read before the status is looked at. If the script wrote none, the stream fails to
  // open and yields no bytes, which the check for empty bytes catches.
  std::ifstream in(dir.path + "/font", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (r.status != 0 || bytes.empty()) {
    ADD_FAILURE() << "cff_builder.py ended with status " << r.status << ": " << r.err
                  << "\nspec: " << recipe;
    return "";
  }
  return bytes;
}

std::string cff_glyph(uint32_t unicode, const std::vector<CffContour>& contours) {
  std::string json = "{\"unicode\": " + std::to_string(unicode) + ", \"contours\": [";
  for (size_t c = 0; c < contours.size(); ++c) {
    json += c > 0 ? ", [" : "[";
    for (size_t p = 0; p < contours[c].size(); ++p) {
      json += p > 0 ? ", [" : "[";
      for (size_t v = 0; v < contours[c][p].size(); ++v)
        json += (v > 0 ? "," : "") + std::to_string(contours[c][p][v]);
      json += "]";
    }
    json += "]";
  }
  return json + "]}";
}

const std::vector<CffTestGlyph>& cff_test_glyphs() {
  static const std::vector<CffTestGlyph> glyphs = {
      {0x4E00, 0xA440, {{{100, 100}, {900, 100}, {900, 900}, {100, 900}}}},
      {0x4E59,
       0xA441,
       {{{100, 500},
         {100, 280, 280, 100, 500, 100},
         {720, 100, 900, 280, 900, 500},
         {900, 720, 720, 900, 500, 900},
         {280, 900, 100, 720, 100, 500}}}},
      {0x4E01,
       0xA442,
       {{{100, 100}, {500, -300}, {600, 0}, {500, 300, 700, 1100, 1150, 1200}},
        {{300, 300}, {400, 300}, {400, 400}}}},
  };
  return glyphs;
}

std::string cff_test_glyphs_json() {
  std::string json;
  for (const CffTestGlyph& g : cff_test_glyphs())
    json += (json.empty() ? "" : ", ") + cff_glyph(g.unicode, g.contours);
  return "\"glyphs\": [" + json + "]";
}

std::string cff_path_text(const std::vector<CffContour>& contours, int x, int y, int width,
                          int height) {
  // The box starts as the cell with a margin of 20 and only grows. For the U+4E01 glyph at (0, 0)
  // in a 1000 by 1000 cell, -20,-20,1020,1020 becomes -20,-300,1150,1200.
  int x_min = -20, y_min = -20, x_max = width + 20, y_max = height + 20;
  std::string segments;
  // Formatting a point also widens the box, control points included, so the box can be written
  // only after all segments exist.
  auto point = [&](int px, int py) {
    px -= x;
    py -= y;
    x_min = std::min(x_min, px);
    y_min = std::min(y_min, py);
    x_max = std::max(x_max, px);
    y_max = std::max(y_max, py);
    return std::to_string(px) + "," + std::to_string(py);
  };
  for (const CffContour& contour : contours) {
    // Every contour needs at least one point.
    const CffPoint& start = contour[0];
    segments += " M" + point(start[0], start[1]);
    for (size_t i = 1; i < contour.size(); ++i) {
      const CffPoint& p = contour[i];
      if (p.size() == 2) {
        segments += " L" + point(p[0], p[1]);
      } else {
        segments += " C" + point(p[0], p[1]) + "," + point(p[2], p[3]) + "," + point(p[4], p[5]);
      }
    }
    // The last two numbers are the end point for a line and a curve alike. The square ends at
    // 100,900 and gets a line back to 100,100; the circle already ends at its start and gets none.
    const CffPoint& last = contour.back();
    if (last[last.size() - 2] != start[0] || last[last.size() - 1] != start[1])
      segments += " L" + point(start[0], start[1]);
  }
  return "B" + std::to_string(x_min) + "," + std::to_string(y_min) + "," + std::to_string(x_max) +
         "," + std::to_string(y_max) + segments + " Z";
}

namespace {

// The 16-bit value of four hexadecimal digits, as a signed number.
int hex4(const std::string& s, size_t at) {
  // The cast restores the sign: FED4 is 65236, which becomes -300.
  return static_cast<int16_t>(std::stoul(s.substr(at, 4), nullptr, 16));
}

}  // namespace

std::string procedure_path_text(const std::string& document, const std::string& name) {
  const std::string head = "/" + name + " {{<";
  const size_t at = document.find(head);
  if (at == std::string::npos) return "";
  const size_t numbers_at = at + head.size();
  const size_t numbers_end = document.find(">\n<", numbers_at);
  const size_t ops_end = document.find(">}} def", numbers_end);
  if (numbers_end == std::string::npos || ops_end == std::string::npos) return "bad procedure";
  const std::string numbers = document.substr(numbers_at, numbers_end - numbers_at);
  const std::string ops = document.substr(numbers_end + 3, ops_end - numbers_end - 3);
  // The header: 149 (a homogeneous number array), 32 (16-bit integers,
  // high byte first), the count.
  if (numbers.size() < 8 || numbers.compare(0, 4, "9520") != 0) return "bad number header";
  // The count is unsigned, so the sign hex4 gives is undone: 40000 comes back as -25536 and is
  // turned into 40000 again.
  const size_t count = static_cast<uint16_t>(hex4(numbers, 4));
  if (numbers.size() != 8 + 4 * count) return "number count does not match";
  size_t next = 0;
  std::string text;
  auto take = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) text += ',';
      // A number missing from the array shows as "?" instead of being read past the end.
      text += next < count ? std::to_string(hex4(numbers, 8 + 4 * next)) : "?";
      ++next;
    }
  };
  size_t repeat = 1;
  for (size_t i = 0; i + 2 <= ops.size(); i += 2) {
    const unsigned code = static_cast<unsigned>(std::stoul(ops.substr(i, 2), nullptr, 16));
    // A code from 32 up draws nothing itself but sets how often the next operator runs: 22 then 05
    // (34, 5) gives two curves, taking twelve numbers.
    if (code >= 32) {
      repeat = code - 32;
      continue;
    }
    for (; repeat > 0; --repeat) {
      if (!text.empty()) text += ' ';
      switch (code) {
        case 0: text += 'B'; take(4); break;
        case 1: text += 'M'; take(2); break;
        case 3: text += 'L'; take(2); break;
        case 5: text += 'C'; take(6); break;
        case 10: text += 'Z'; break;
        default: text += "?op" + std::to_string(code);
      }
    }
    // The loop leaves the count at 0, so without this the next operator would be skipped.
    repeat = 1;
  }
  if (next != count) text += " (numbers left over)";
  return text;
}
