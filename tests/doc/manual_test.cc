// The manual page names every switch and every control code the program
// knows, so that a switch or code added to the tables cannot go
// undocumented.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "codes/codes.h"
#include "driver/args.h"

namespace {

std::string manual() {
  std::ifstream in(std::string(KIVO_SOURCE_DIR) + "/kivo.1", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// True when `word` occurs not followed by a letter (so "\-h" is not found
// inside "\-hc"), or followed by anything when `word_starts` (codes that
// read their own letters: @tn is written @tna).
bool names(const std::string& page, const std::string& word, bool word_starts = false) {
  for (size_t at = page.find(word); at != std::string::npos; at = page.find(word, at + 1)) {
    const size_t end = at + word.size();
    if (word_starts || end == page.size() ||
        std::isalpha(static_cast<unsigned char>(page[end])) == 0)
      return true;
  }
  return false;
}

std::string lower(char c) {
  return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
}

TEST(Manual, NamesEverySwitch) {
  const std::string page = manual();
  ASSERT_FALSE(page.empty()) << "kivo.1 missing";
  for (const SwitchSpelling& s : switch_spellings()) {
    std::string word = "\\-" + lower(s.first);
    if (s.second != '\0') word += lower(s.second);
    if (s.third != '\0' && s.third != kSwitchAnyThird && s.third != kSwitchDigitThird)
      word += lower(s.third);
    EXPECT_TRUE(names(page, word)) << word;
  }
  EXPECT_TRUE(names(page, "\\-\\-help"));
  EXPECT_TRUE(names(page, "\\-\\-version"));
}

TEST(Manual, NamesEveryControlCode) {
  const std::string page = manual();
  ASSERT_FALSE(page.empty()) << "kivo.1 missing";
  for (const CodeSpelling& c : code_spellings()) {
    std::string word = "@" + lower(static_cast<char>(c.first));
    if (c.second != kCodeDigitSecond) word += lower(static_cast<char>(c.second));
    EXPECT_TRUE(names(page, word, c.param == CodeParam::own)) << word;
  }
  EXPECT_TRUE(names(page, "@@"));
}

}  // namespace
