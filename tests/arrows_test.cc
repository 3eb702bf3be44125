// The arrows between the rooms: a file of a room includes headers of its
// own room and of the rooms its arrows reach, and of no other. The table is
// the build's (CMakeLists.txt, KIVO_ARROWS_*), which links each room's
// library to those rooms alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "base:|fonts:base|ps:fonts,base|..." into room -> the rooms it may
// include.
std::map<std::string, std::set<std::string>> arrows() {
  std::map<std::string, std::set<std::string>> table;
  std::stringstream rooms(KIVO_ROOM_ARROWS);
  std::string entry;
  while (std::getline(rooms, entry, '|')) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    std::set<std::string>& to = table[entry.substr(0, colon)];
    std::stringstream list(entry.substr(colon + 1));
    std::string arrow;
    while (std::getline(list, arrow, ','))
      if (!arrow.empty()) to.insert(arrow);
  }
  return table;
}

TEST(Arrows, EveryIncludeFollowsAnArrow) {
  const auto table = arrows();
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table.at("base"), std::set<std::string>{});
  // The writers stand below the typesetter: it reaches them through the
  // page writer alone.
  EXPECT_EQ(table.at("ps"), (std::set<std::string>{"page", "fonts", "base"}));
  EXPECT_EQ(table.at("pdf"), (std::set<std::string>{"page", "fonts", "base"}));
  EXPECT_EQ(table.at("typeset"), (std::set<std::string>{"page", "fonts", "base"}));
  EXPECT_EQ(table.at("codes").count("ps"), 0u);
  const std::filesystem::path src = std::filesystem::path(KIVO_SOURCE_DIR) / "src";
  size_t files = 0;
  std::vector<std::string> wrong;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension();
    if (ext != ".h" && ext != ".cc" && ext != ".inc") continue;
    const std::string room = entry.path().parent_path().filename();
    ASSERT_TRUE(table.count(room)) << "a room the build does not know: " << room;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("#include \"", 0) != 0) continue;
      const std::string header = line.substr(10, line.find('"', 10) - 10);
      const size_t slash = header.find('/');
      if (slash == std::string::npos) continue;
      const std::string to = header.substr(0, slash);
      if (to == room || table.at(room).count(to)) continue;
      wrong.push_back(entry.path().filename().string() + " (" + room + ") includes " + header);
    }
  }
  EXPECT_GT(files, 50u);
  EXPECT_TRUE(wrong.empty()) << wrong.size()
                             << " includes against the arrows, the first: " << wrong.front();
}

}  // namespace
