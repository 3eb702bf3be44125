#include "driver/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <array>
#include <cstring>


std::string text_file_name;

namespace {

constexpr size_t kTextBuffer = 1 << 16;

// The stream: the open file (or string), the bytes read and not yet taken,
// the byte pushed back, and how reading ended.
struct TextStream {
  int fd = -1;
  std::array<unsigned char, kTextBuffer> buffer;
  size_t pos = 0;
  size_t len = 0;
  int pushed = kTextEnd;
  bool at_end = false;
  bool from_string = false;
  std::string string;   // the bytes of a string-backed stream
  std::string failure;  // empty while every read has succeeded
};
TextStream stream;

bool text_fill() {
  if (stream.at_end) return false;
  if (stream.from_string) {
    stream.at_end = true;
    return false;
  }
  for (;;) {
    ssize_t n = ::read(stream.fd, stream.buffer.data(), kTextBuffer);
    if (n > 0) {
      stream.pos = 0;
      stream.len = static_cast<size_t>(n);
      return true;
    }
    if (n == 0) {
      stream.at_end = true;
      return false;
    }
    if (errno == EINTR) continue;
    stream.failure = "Read error in text file " + text_file_name + ": " + std::strerror(errno);
    stream.at_end = true;
    return false;
  }
}

}  // namespace

TextOpen text_open(const std::string& name) {
  text_close();
  if (name.empty()) return TextOpen::missing;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TextOpen::missing;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return TextOpen::missing;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return TextOpen::directory;
  }
  stream.fd = fd;
  return TextOpen::ok;
}

void text_open_string(const std::string& bytes) {
  text_close();
  stream.string = bytes;
  stream.from_string = true;
  stream.len = stream.string.size();
  stream.pos = 0;
}

int text_getc() {
  if (stream.pushed != kTextEnd) {
    int c = stream.pushed;
    stream.pushed = kTextEnd;
    return c;
  }
  if (stream.pos >= stream.len && !text_fill()) return kTextEnd;
  const unsigned char* data =
      stream.from_string ? reinterpret_cast<const unsigned char*>(stream.string.data()) : stream.buffer.data();
  return data[stream.pos++];
}

bool text_failed() { return !stream.failure.empty(); }

const std::string& text_failure() { return stream.failure; }

void text_ungetc(int c) {
  if (c != kTextEnd) stream.pushed = c & 0xFF;
}

void text_close() {
  if (stream.fd >= 0) ::close(stream.fd);
  stream.fd = -1;
  stream.pos = stream.len = 0;
  stream.pushed = kTextEnd;
  stream.at_end = false;
  stream.from_string = false;
  stream.string.clear();
  stream.failure.clear();
}
