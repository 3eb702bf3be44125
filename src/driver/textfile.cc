#include "driver/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>


std::string text_file_name;

namespace {

constexpr size_t kTextBuffer = 1 << 16;
unsigned char text_buffer[kTextBuffer];
size_t text_pos = 0;
size_t text_len = 0;
int text_fd = -1;
int text_pushed = kTextEnd;
bool text_at_end = false;
std::string text_string;  // the bytes of a string-backed stream
bool text_from_string = false;
std::string text_failure_why;  // empty while every read has succeeded

bool text_fill() {
  if (text_at_end) return false;
  if (text_from_string) {
    text_at_end = true;
    return false;
  }
  for (;;) {
    ssize_t n = ::read(text_fd, text_buffer, kTextBuffer);
    if (n > 0) {
      text_pos = 0;
      text_len = static_cast<size_t>(n);
      return true;
    }
    if (n == 0) {
      text_at_end = true;
      return false;
    }
    if (errno == EINTR) continue;
    text_failure_why = "Read error in text file " + text_file_name + ": " + std::strerror(errno);
    text_at_end = true;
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
  text_fd = fd;
  return TextOpen::ok;
}

void text_open_string(const std::string& bytes) {
  text_close();
  text_string = bytes;
  text_from_string = true;
  text_len = text_string.size();
  text_pos = 0;
}

int text_getc() {
  if (text_pushed != kTextEnd) {
    int c = text_pushed;
    text_pushed = kTextEnd;
    return c;
  }
  if (text_pos >= text_len && !text_fill()) return kTextEnd;
  const unsigned char* data =
      text_from_string ? reinterpret_cast<const unsigned char*>(text_string.data()) : text_buffer;
  return data[text_pos++];
}

bool text_failed() { return !text_failure_why.empty(); }

const std::string& text_failure() { return text_failure_why; }

void text_ungetc(int c) {
  if (c != kTextEnd) text_pushed = c & 0xFF;
}

void text_close() {
  if (text_fd >= 0) ::close(text_fd);
  text_fd = -1;
  text_pos = text_len = 0;
  text_pushed = kTextEnd;
  text_at_end = false;
  text_from_string = false;
  text_string.clear();
  text_failure_why.clear();
}
