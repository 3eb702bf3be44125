// The second reading of a regular file by a run of two passes: the same
// file, checked byte for byte against what the first pass read.
#include "driver/textfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

struct Scratch {
  std::string dir;
  Scratch() {
    std::string pattern = ::testing::TempDir() + "kivo-textfile-XXXXXX";
    dir = ::mkdtemp(pattern.data());
  }
  ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string path(const char* name) const { return dir + "/" + name; }
};

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads the open text to its end (or its failure).
std::string read_all(Texts& texts) {
  std::string got;
  for (int c = text_getc(texts.stream); c != kTextEnd; c = text_getc(texts.stream))
    got += static_cast<char>(c);
  return got;
}

// Writes `bytes` over the file in place, then gives it back the time it
// had: a change that neither its size nor its time shows.
void overwrite_keeping_time(const std::string& path, const std::string& bytes, off_t at) {
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

std::string long_text() {
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(TextFileSecondPass, ReadsWhatTheFirstRead) {
  const std::string text = long_text();
  const std::string changed_failure =
      "Text file doc.txt changed between its two readings; run again when it no longer changes";
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> change;
    bool before_second;  // the size or time shows it before the second pass
    bool fails;
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, false, false},
      {"a byte in the middle, the time kept",
       [](const std::string& p) { overwrite_keeping_time(p, "X", 100001); }, false, true},
      {"the last byte, the time kept",
       [&](const std::string& p) {
         overwrite_keeping_time(p, "X", static_cast<off_t>(text.size() - 1));
       },
       false, true},
      {"grown", [](const std::string& p) { std::ofstream(p, std::ios::app) << "more\n"; }, true,
       true},
      {"cut short", [&](const std::string& p) { ::truncate(p.c_str(), 1000); }, true, true},
      {"replaced by a new file of that name",
       [](const std::string& p) {
         write(p + ".new", "other\n");
         ::rename((p + ".new").c_str(), p.c_str());
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    ASSERT_EQ(::chdir(scratch.dir.c_str()), 0);
    write("doc.txt", text);
    Texts texts;
    ASSERT_EQ(text_copies_make(texts, {"doc.txt"}), "");
    ASSERT_EQ(text_open(texts, "doc.txt"), TextOpen::ok);
    EXPECT_EQ(read_all(texts), text);
    text_close(texts);
    c.change(scratch.path("doc.txt"));
    EXPECT_EQ(text_copies_changed(texts), c.before_second ? changed_failure : "");
    text_copies_read(texts);
    ASSERT_EQ(text_open(texts, "doc.txt"), TextOpen::ok);
    const std::string again = read_all(texts);
    EXPECT_EQ(texts.stream.failure, c.fails ? changed_failure : "");
    // Not a byte set that the first pass did not read.
    EXPECT_EQ(text.compare(0, again.size(), again), 0);
    if (!c.fails) {
      EXPECT_EQ(again, text);
    }
    text_copies_drop(texts);
    ASSERT_EQ(::chdir("/"), 0);
  }
}

// A first pass that stops reading early (a code ends the text) and a second
// that reads ahead further: the bytes past what the first read are not
// known, and are taken as they are.
TEST(TextFileSecondPass, BytesPastWhatTheFirstReadAreTaken) {
  Scratch scratch;
  const std::string text = long_text();
  write(scratch.path("doc.txt"), text);
  const std::string name = scratch.path("doc.txt");
  Texts texts;
  ASSERT_EQ(text_copies_make(texts, {name}), "");
  ASSERT_EQ(text_open(texts, name), TextOpen::ok);
  for (int i = 0; i < 10; ++i) text_getc(texts.stream);
  text_close(texts);
  text_copies_read(texts);
  ASSERT_EQ(text_open(texts, name), TextOpen::ok);
  EXPECT_EQ(read_all(texts), text);
  EXPECT_EQ(texts.stream.failure, "");
}

// Before a code of a text whose encoding is not chosen yet, only the code
// itself is looked at for a byte above 0x7F: up to the control character
// that ends it or the line end, never the rest of a long line (looked at
// again for every code, a line of codes would cost its length squared).
TEST(TextFileCodeAhead, LooksAtTheCodeAlone) {
  struct Case {
    const char* name;
    std::string ahead;
    bool high;
  };
  const Case cases[] = {
      {"ASCII code", "fs12@ and more", false},
      {"Chinese in the code", "ie\xE4\xB8\x80@", true},
      {"Chinese after the code", "fs12@ \xE4\xB8\x80", false},
      {"Chinese after the line end", "fs12\n\xE4\xB8\x80", false},
      {"code to the end of what was read", "ie title \xE4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStream stream;
    text_open_string(stream, c.ahead);
    EXPECT_EQ(text_code_ahead_has_high_byte(stream, '@'), c.high);
  }
}

}  // namespace
