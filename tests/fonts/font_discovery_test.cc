// Fonts found through the system's font list.
#include "fonts/font_discovery.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

bool exists(const char* path) { return ::access(path, R_OK) == 0; }

TEST(TtfFontDiscovery, FindsDebianFontsByBaseName) {
  const char* kai = "/usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf";
  const char* ukai = "/usr/share/fonts/truetype/arphic/ukai.ttc";
  if (!exists(kai) || !exists(ukai)) GTEST_SKIP() << "Debian's arphic font packages not installed";
  EXPECT_EQ(system_font_file("bkai00mp"), kai);
  EXPECT_EQ(system_font_file("ukai"), ukai);
  EXPECT_EQ(system_font_file("kai00mp"), "");  // the whole file name must match
  EXPECT_EQ(system_font_file("no-such-font-kivo"), "");
  EXPECT_EQ(system_font_file(""), "");
}

}  // namespace
