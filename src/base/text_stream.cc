#include "base/text_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

void text_copy_bytes(TextStream& s, const unsigned char* data, size_t len) {
  while (s.copy_fd >= 0 && len > 0) {
    const ssize_t n = ::write(s.copy_fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      s.failure = "Cannot keep a copy of text file " + s.name +
                  " for the second pass: " + std::strerror(n < 0 ? errno : ENOSPC);
      s.at_end = true;
      s.copy_fd = -1;
      return;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

bool text_read_more(TextStream& s) {
  for (;;) {
    const ssize_t n = ::read(s.fd, s.buffer.data() + s.len, s.buffer.size() - s.len);
    if (n > 0) {
      if (s.copy_fd >= 0) text_copy_bytes(s, s.buffer.data() + s.len, static_cast<size_t>(n));
      s.len += static_cast<size_t>(n);
      return !s.at_end;
    }
    if (n == 0) {
      s.at_end = true;
      return false;
    }
    if (errno == EINTR) continue;
    s.failure = "Read error in text file " + s.name + ": " + std::strerror(errno);
    s.at_end = true;
    return false;
  }
}

int text_getc_refill(TextStream& s) {
  if (s.at_end) return kTextEnd;
  if (s.from_string) {
    s.at_end = true;
    return kTextEnd;
  }
  s.pos = 0;
  s.len = 0;
  if (!text_read_more(s)) return kTextEnd;
  return s.buffer[s.pos++];
}

void text_open_string(TextStream& s, const std::string& bytes) {
  s.string = bytes;
  s.from_string = true;
  s.len = s.string.size();
  s.pos = 0;
  s.pushed = kTextEnd;
  s.at_end = false;
}
