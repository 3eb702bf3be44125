// The help screens (-h, -hc and --help) name every switch and every control
// code the program knows, so that a switch or code added to the tables
// cannot be left out of them.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/sink.h"
#include "codes/codes.h"
#include "driver/args.h"
#include "help/help.h"
#include "support/test_run.h"

namespace {

bool is_letter(char c) {
  return std::islower(static_cast<unsigned char>(c)) != 0;
}

// Where the bracket group at `at` ends (one past its ']'), when it holds
// only letters, commas and further such groups; else npos.
size_t group_end(const std::string& text, size_t at) {
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (--depth == 0) return i + 1;
    } else if (c != ',' && !is_letter(c)) {
      return std::string::npos;
    }
  }
  return std::string::npos;
}

std::vector<std::string> expand(const std::string& pattern);

// The words a group "[a,b[c]]" stands for: one of its alternatives, or
// nothing as well when it has only one ("-tt[s]": -tt and -tts).
std::vector<std::string> expand_group(const std::string& group) {
  std::vector<std::string> alternatives;
  int depth = 0;
  size_t start = 1;
  for (size_t i = 1; i + 1 < group.size(); ++i) {
    if (group[i] == '[') ++depth;
    if (group[i] == ']') --depth;
    if (group[i] == ',' && depth == 0) {
      alternatives.push_back(group.substr(start, i - start));
      start = i + 1;
    }
  }
  alternatives.push_back(group.substr(start, group.size() - 1 - start));
  std::vector<std::string> words;
  if (alternatives.size() == 1) words.push_back("");
  for (const std::string& a : alternatives)
    for (const std::string& w : expand(a)) words.push_back(w);
  return words;
}

// The words of letters and bracket groups, "f[i,b,o]" as fi, fb, fo.
std::vector<std::string> expand(const std::string& pattern) {
  std::vector<std::string> words = {""};
  for (size_t i = 0; i < pattern.size();) {
    std::vector<std::string> parts;
    size_t next = i + 1;
    if (pattern[i] == '[') {
      next = group_end(pattern, i);
      parts = expand_group(pattern.substr(i, next - i));
    } else {
      parts = {std::string(1, pattern[i])};
    }
    std::vector<std::string> longer;
    for (const std::string& w : words)
      for (const std::string& p : parts) longer.push_back(w + p);
    words = longer;
    i = next;
  }
  return words;
}

// Every switch or code a screen names: `lead` ('-' or '@') at the start of
// a word, then letters and bracket groups of letters.
std::set<std::string> named(const std::string& screen, char lead) {
  std::set<std::string> words;
  for (size_t at = screen.find(lead); at != std::string::npos; at = screen.find(lead, at + 1)) {
    if (at > 0 && std::string_view(" (/").find(screen[at - 1]) == std::string_view::npos) continue;
    size_t end = at + 1;
    for (;;) {
      if (end < screen.size() && is_letter(screen[end])) {
        ++end;
      } else if (end < screen.size() && screen[end] == '[' &&
                 group_end(screen, end) != std::string::npos) {
        end = group_end(screen, end);
      } else {
        break;
      }
    }
    if (end == at + 1) continue;
    for (const std::string& w : expand(screen.substr(at + 1, end - at - 1)))
      words.insert(std::string(1, lead) + w);
  }
  return words;
}

std::string screens() {
  return screen_text(show_option_summary) + screen_text(show_control_codes) +
         screen_text(show_help);
}

std::string lower(int c) {
  return std::string(1, static_cast<char>(std::tolower(c)));
}

TEST(HelpScreens, ReadTheNotationOfTheScreens) {
  EXPECT_EQ(named("  -tt[s]  -p[g,k[r,g,b]] <num>", '-'),
            (std::set<std::string>{"-tt", "-tts", "-pg", "-pkr", "-pkg", "-pkb"}));
  EXPECT_EQ(named("@f[i,b,o][0,1]@ @fs[x,y]<pts>@ Big5-HKSCS (-fi on) -: x", '@'),
            (std::set<std::string>{"@fi", "@fb", "@fo", "@fsx", "@fsy"}));
  EXPECT_EQ(named("Big5-HKSCS (-fi on) -: -d <pts>", '-'), (std::set<std::string>{"-fi", "-d"}));
}

TEST(HelpScreens, NameEverySwitch) {
  const std::set<std::string> words = named(screens(), '-');
  for (const SwitchSpelling& s : switch_spellings()) {
    std::string word = "-" + lower(s.first);
    if (s.second != '\0') word += lower(s.second);
    if (s.third != '\0' && s.third != kSwitchAnyThird && s.third != kSwitchDigitThird)
      word += lower(s.third);
    EXPECT_EQ(words.count(word), 1u) << word;
  }
  // Quiet runs, whose switch comes with the run's own change.
  EXPECT_EQ(words.count("-tq"), 1u);
}

// A code that reads its own parameter may be named with it (@tna, @fsx).
TEST(HelpScreens, NameEveryControlCode) {
  const std::set<std::string> words = named(screens(), '@');
  for (const CodeSpelling& c : code_spellings()) {
    std::string word = "@" + lower(c.first);
    if (c.second != kCodeDigitSecond) word += lower(c.second);
    const auto found = words.lower_bound(word);
    const bool named_so =
        found != words.end() &&
        (*found == word || (c.param == CodeParam::own && found->rfind(word, 0) == 0));
    EXPECT_TRUE(named_so) << word;
  }
}

}  // namespace
