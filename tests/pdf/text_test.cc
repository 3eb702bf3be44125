// The text of a page: where a viewer that reads the operators written puts
// each glyph, against where it was asked to go.
#include "pdf/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Placed {
  double x, y;
  uint16_t code;
};

// A viewer's reading of the text operators the writer uses: BT ET Tf Tm
// Td TD T* TL Tc Ts Tr Tj TJ; every glyph's origin in user space.
std::vector<Placed> read_text(const std::string& content, const std::vector<double>& widths_by_code,
                              bool two_bytes, int* strings) {
  std::vector<Placed> out;
  std::vector<std::string> stack;
  double size = 0, tc = 0, rise = 0, leading = 0;
  double m[6] = {1, 0, 0, 1, 0, 0}, lm[6] = {1, 0, 0, 1, 0, 0};
  *strings = 0;
  size_t i = 0;
  auto number = [&stack](size_t k) {
    return std::strtod(stack[stack.size() - k].c_str(), nullptr);
  };
  auto show = [&](const std::string& s) {
    for (size_t k = 0; k < s.size(); k += two_bytes ? 2 : 1) {
      const uint16_t code = two_bytes
                                ? static_cast<uint16_t>(static_cast<unsigned char>(s[k]) << 8 |
                                                        static_cast<unsigned char>(s[k + 1]))
                                : static_cast<unsigned char>(s[k]);
      out.push_back(Placed{m[4] + m[2] * rise, m[5] + m[3] * rise, code});
      const double tx = widths_by_code[code] / 1000 * size + tc;
      m[4] += m[0] * tx;
      m[5] += m[1] * tx;
    }
  };
  auto move = [&](double tx, double ty) {
    lm[4] += lm[0] * tx + lm[2] * ty;
    lm[5] += lm[1] * tx + lm[3] * ty;
    for (int k = 0; k < 6; ++k) m[k] = lm[k];
  };
  while (i < content.size()) {
    const char c = content[i];
    if (c == ' ' || c == '\n' || c == '[' || c == ']') {
      if (c == '[') stack.push_back("[");
      ++i;
    } else if (c == '(') {
      std::string s;
      for (++i; content[i] != ')'; ++i) {
        if (content[i] == '\\') {
          ++i;
          s += content[i] == 'r' ? '\r' : content[i];
        } else {
          s += content[i];
        }
      }
      ++i;
      stack.push_back("(" + s);
    } else {
      size_t j = i;
      while (j < content.size() && content[j] != ' ' && content[j] != '\n' && content[j] != ']' &&
             content[j] != '[' && content[j] != '(')
        ++j;
      const std::string word = content.substr(i, j - i);
      i = j;
      if (word == "Tf") {
        size = number(1);
      } else if (word == "Tm") {
        for (int k = 0; k < 6; ++k) m[k] = lm[k] = number(6 - k);
      } else if (word == "Td") {
        move(number(2), number(1));
      } else if (word == "TD") {
        leading = -number(1);
        move(number(2), number(1));
      } else if (word == "T*") {
        move(0, -leading);
      } else if (word == "TL") {
        leading = number(1);
      } else if (word == "Tc") {
        tc = number(1);
      } else if (word == "Ts") {
        rise = number(1);
      } else if (word == "Tj") {
        ++*strings;
        show(stack.back().substr(1));
      } else if (word == "TJ") {
        ++*strings;
        size_t from = stack.size();
        while (from > 0 && stack[from - 1] != "[") --from;
        for (size_t k = from; k < stack.size(); ++k) {
          if (stack[k][0] == '(') {
            show(stack[k].substr(1));
          } else {
            const double tx = -std::strtod(stack[k].c_str(), nullptr) / 1000 * size;
            m[4] += m[0] * tx;
            m[5] += m[1] * tx;
          }
        }
      } else if (word == "BT") {
        for (int k = 0; k < 6; ++k) m[k] = lm[k] = k == 0 || k == 3 ? 1 : 0;
      } else if (!word.empty()) {
        stack.push_back(word);
        continue;
      }
      stack.clear();
    }
  }
  return out;
}

struct Case {
  const char* what;
  std::vector<GlyphShow> glyphs;
  int most_strings;
};

GlyphShow at(double x, double y, double pitch, uint16_t code, double width, double size = 12) {
  GlyphShow g;
  g.resource = 1;
  g.size = size;
  g.x = x;
  g.y = y;
  g.pitch = pitch;
  g.code = code;
  g.width = width;
  return g;
}

std::vector<Case> cases() {
  std::vector<Case> all;
  {
    // Two lines of 40 cells 14 points apart: a string a line.
    Case c{"rows of cells", {}, 2};
    for (int line = 0; line < 2; ++line)
      for (int i = 0; i < 40; ++i)
        c.glyphs.push_back(at(72 + 14 * i, 700 - 20 * line, 14, 1 + i, 1000, 10.9091));
    all.push_back(c);
  }
  {
    // Cells at the pitch a layout's rounding makes (not a multiple of the
    // spacing's last digit), over a long line.
    Case c{"rounded pitch", {}, 3};
    for (int i = 0; i < 120; ++i)
      c.glyphs.push_back(at(36.0f + 13.37f * static_cast<float>(i), 500, 13.37, 1, 1000, 11));
    all.push_back(c);
  }
  {
    // The fixed grid: no pitch given, learnt from the second character.
    Case c{"grid", {}, 1};
    for (int i = 0; i < 10; ++i) c.glyphs.push_back(at(50 + 7 * i, 300, 0, 2, 600));
    all.push_back(c);
  }
  {
    // Hanging punctuation and a gap: places off the row.
    Case c{"places off the row", {}, 4};
    for (int i = 0; i < 5; ++i) c.glyphs.push_back(at(100 + 14 * i, 400, 14, 3, 1000));
    c.glyphs.push_back(at(100 + 14 * 5 + 3.5, 400, 14, 4, 1000));
    c.glyphs.push_back(at(100 + 14 * 9, 400, 14, 5, 1000));
    c.glyphs.push_back(at(60, 380, 14, 6, 1000));
    all.push_back(c);
  }
  {
    // An English run: each glyph after the one before, at its advance.
    Case c{"English run", {}, 1};
    const double widths[] = {600, 278, 556, 556};
    double x = 72;
    for (int i = 0; i < 4; ++i) {
      GlyphShow g = at(x, 100, -1, static_cast<uint16_t>(7 + i), widths[i]);
      g.placed = i == 0;
      c.glyphs.push_back(g);
      x += widths[i] * 12 / 1000;
    }
    all.push_back(c);
  }
  {
    // A slanted run (the matrix sheared), then a size change.
    Case c{"slant and size", {}, 3};
    for (int i = 0; i < 6; ++i) {
      GlyphShow g = at(200 + 14 * i, 250, 14, 11, 1000);
      g.linear = TextLinear{1, 0, 0.2, 1};
      c.glyphs.push_back(g);
    }
    for (int i = 0; i < 3; ++i) c.glyphs.push_back(at(200 + 26 * i, 220, 26, 12, 1000, 24));
    all.push_back(c);
  }
  {
    // Turned glyphs: each placed on its own.
    Case c{"turned", {}, 5};
    for (int i = 0; i < 5; ++i) {
      GlyphShow g = at(300 + 14 * i, 150 + 3 * i, 14, 13, 1000);
      g.linear = TextLinear{0, 1, -1, 0};
      c.glyphs.push_back(g);
    }
    all.push_back(c);
  }
  {
    // Lines of a numbered text: an English number, then Chinese cells whose
    // baseline is a little higher, after a gap; the next line under the
    // first at the leading.
    Case c{"numbered lines", {}, 40};
    for (int line = 0; line < 20; ++line) {
      for (int i = 0; i < 4; ++i) {
        GlyphShow g = at(36 + 7 * i, 700 - 20 * line, 0, 20 + i, 583.33);
        g.resource = 2;
        c.glyphs.push_back(g);
      }
      for (int i = 0; i < 6; ++i)
        c.glyphs.push_back(at(85 + 14 * i, 700.453 - 20 * line, 14, 30 + i, 1166.67));
    }
    all.push_back(c);
  }
  return all;
}

// The lines of a page: each line's start the leading below the one
// before (T*), the baseline shifts on a line as a rise, the gaps as moves
// inside one TJ.
TEST(Text, LinesAreLeadingAndMovesStayInTheString) {
  std::string content;
  TextState t;
  for (int line = 0; line < 3; ++line) {
    for (int i = 0; i < 3; ++i) {
      GlyphShow g = at(36 + 7 * i, 700 - 20 * line, 0, 20 + i, 583.33);
      g.resource = 2;
      text_show(t, content, g);
    }
    text_show(t, content, at(85, 700.453 - 20 * line, 14, 30, 1166.67));
    text_show(t, content, at(85 + 28, 700.453 - 20 * line, 14, 31, 1166.67));
  }
  text_end(t, content);
  EXPECT_NE(content.find(" TD\n"), std::string::npos) << content;
  EXPECT_NE(content.find("T*\n"), std::string::npos) << content;
  EXPECT_NE(content.find("0.453 Ts"), std::string::npos) << content;
  EXPECT_NE(content.find("] TJ"), std::string::npos) << "the gap of a cell inside the string\n"
                                                     << content;
}

TEST(Text, EveryGlyphLandsWhereItIsAsked) {
  for (const Case& c : cases()) {
    std::string content;
    TextState t;
    std::vector<double> widths(64, 0);
    for (const GlyphShow& g : c.glyphs) {
      widths[g.code] = g.width;
      text_show(t, content, g);
    }
    text_end(t, content);
    int strings = 0;
    const std::vector<Placed> placed = read_text(content, widths, true, &strings);
    ASSERT_EQ(placed.size(), c.glyphs.size()) << c.what << "\n" << content;
    double x = 0, y = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
      const GlyphShow& g = c.glyphs[i];
      if (g.placed) {
        x = g.x;
        y = g.y;
      }
      EXPECT_EQ(placed[i].code, g.code) << c.what;
      EXPECT_NEAR(placed[i].x, x, 0.006) << c.what << ", glyph " << i << "\n" << content;
      EXPECT_NEAR(placed[i].y, y, 0.006) << c.what << ", glyph " << i;
      x += g.width * g.size / 1000;
    }
    EXPECT_LE(strings, c.most_strings) << c.what << ": glyphs in a row share a string\n" << content;
  }
}

TEST(Text, StateIsWrittenOnceAndCodesAreEscaped) {
  std::string content;
  TextState t;
  int i = 0;
  for (uint16_t code : {0x2829, 0x5C0D, 0x4142})
    text_show(t, content, at(72 + 14 * i++, 700, 14, code, 1000));
  text_end(t, content);
  EXPECT_EQ(content.find("Tf"), content.rfind("Tf")) << content;
  // ( ) \ and the carriage return escaped inside the string.
  EXPECT_NE(content.find("(\\(\\)\\\\\\r"), std::string::npos) << content;
  EXPECT_EQ(content.substr(0, 3), "BT\n");
  EXPECT_EQ(content.substr(content.size() - 3), "ET\n");
}

}  // namespace
