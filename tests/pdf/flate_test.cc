// The streams' compression: what zlib's own inflate gives back is what was
// put in, for one stream and for many through the same state.
#include "pdf/flate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace {

std::string inflate_all(const std::string& z) {
  z_stream s{};
  EXPECT_EQ(inflateInit(&s), Z_OK);
  std::string out;
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
  s.avail_in = static_cast<uInt>(z.size());
  int status = Z_OK;
  char buf[1 << 14];
  while (status == Z_OK) {
    s.next_out = reinterpret_cast<Bytef*>(buf);
    s.avail_out = sizeof buf;
    status = inflate(&s, Z_NO_FLUSH);
    out.append(buf, sizeof buf - s.avail_out);
  }
  EXPECT_EQ(status, Z_STREAM_END);
  EXPECT_EQ(s.avail_in, 0u) << "bytes after the end of the stream";
  inflateEnd(&s);
  return out;
}

// Bytes that do not compress: a linear congruential sequence.
std::string noise(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

TEST(Flate, StreamsInflateToWhatWentIn) {
  std::string page;
  for (int i = 0; i < 20000; ++i)
    page += "BT /F1 1 Tf 12 0 0 12 72 " + std::to_string(i) + " Tm ET\n";
  const std::string cases[] = {"", "q Q", page, noise(3 << 20)};
  const Flate flate = flate_make(12);
  for (const std::string& data : cases) {
    std::string out = "prefix";
    ASSERT_TRUE(flate_compress(flate, data, out));
    ASSERT_EQ(out.substr(0, 6), "prefix") << "what was there before is kept";
    EXPECT_EQ(inflate_all(out.substr(6)), data) << data.size() << " bytes";
  }
  std::string small;
  ASSERT_TRUE(flate_compress(flate, page, small));
  EXPECT_LT(small.size(), page.size() / 10) << "a page of repeated operators compresses";
}

}  // namespace
