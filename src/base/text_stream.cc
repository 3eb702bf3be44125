#include "base/text_stream.h"

#include <unistd.h>

#include <algorithm>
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

uint64_t text_chunk_hash(const unsigned char* data, size_t len) {
  // Eight bytes at a time, each word mixed in by a multiplication and a
  // rotation: no defence against a forger, only against a file that
  // changed.
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t h = 0x243F6A8885A308D3ull ^ (len * kMul);
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ (w * kMul)) * kMul;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  for (size_t k = 0; i + k < len; ++k) tail |= static_cast<uint64_t>(data[i + k]) << (8 * k);
  h = (h ^ (tail * kMul)) * kMul;
  return h ^ (h >> 32);
}

namespace {

void record_bytes(TextRecord& r, const unsigned char* data, size_t len) {
  r.bytes += len;
  while (len > 0) {
    const size_t take = std::min(len, kTextChunkBytes - r.part_len);
    std::memcpy(r.part.data() + r.part_len, data, take);
    r.part_len += take;
    data += take;
    len -= take;
    if (r.part_len == kTextChunkBytes) {
      r.chunks.push_back(text_chunk_hash(r.part.data(), r.part_len));
      r.part_len = 0;
    }
  }
}

// Whether the bytes just read, `len` of them at `data`, from `offset` of
// the file, are what the record says was read there. A chunk that they
// hold only part of is read whole from the file to be compared. Bytes past
// all the record holds are the file's growth when the record met its end,
// and cannot be checked when it did not (they are more than the first pass
// read ahead).
bool bytes_as_recorded(const TextStream& s, const unsigned char* data, size_t len,
                       uint64_t offset) {
  const TextRecord& r = *s.check;
  const uint64_t end = offset + len;
  if (end > r.bytes) {
    if (r.ended) return false;
    if (offset >= r.bytes) return true;
  }
  const uint64_t checked_end = std::min(end, r.bytes);
  std::array<unsigned char, kTextChunkBytes> whole;
  for (uint64_t at = offset / kTextChunkBytes * kTextChunkBytes; at < checked_end;
       at += kTextChunkBytes) {
    const size_t chunk_len = static_cast<size_t>(std::min<uint64_t>(kTextChunkBytes, r.bytes - at));
    const unsigned char* bytes = nullptr;
    if (at >= offset && at + chunk_len <= end) {
      bytes = data + (at - offset);
    } else {
      size_t got = 0;
      while (got < chunk_len) {
        const ssize_t n =
            ::pread(s.fd, whole.data() + got, chunk_len - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
      }
      bytes = whole.data();
    }
    const size_t index = static_cast<size_t>(at / kTextChunkBytes);
    if (index >= r.chunks.size() || text_chunk_hash(bytes, chunk_len) != r.chunks[index])
      return false;
  }
  return true;
}

void fail_changed(TextStream& s) {
  s.failure = "Text file " + s.name +
              " changed between its two readings; run again when it no longer changes";
  s.at_end = true;
}

}  // namespace

void text_record_end(TextRecord& r) {
  if (r.part_len > 0) r.chunks.push_back(text_chunk_hash(r.part.data(), r.part_len));
  r.part_len = 0;
}

bool text_read_more(TextStream& s) {
  for (;;) {
    const ssize_t n = ::read(s.fd, s.buffer.data() + s.len, s.buffer.size() - s.len);
    if (n > 0) {
      const unsigned char* got = s.buffer.data() + s.len;
      const size_t count = static_cast<size_t>(n);
      if (s.check != nullptr && !bytes_as_recorded(s, got, count, s.offset)) {
        fail_changed(s);
        return false;
      }
      s.offset += count;
      if (s.record != nullptr) record_bytes(*s.record, got, count);
      if (s.copy_fd >= 0) text_copy_bytes(s, got, count);
      s.len += count;
      return !s.at_end;
    }
    if (n == 0) {
      // A file shorter than it was read before has changed.
      if (s.check != nullptr && s.check->ended && s.offset != s.check->bytes) {
        fail_changed(s);
        return false;
      }
      if (s.record != nullptr) s.record->ended = true;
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

std::string text_bytes_just_taken(const TextStream& s, int64_t n) {
  const size_t end = s.pos - (s.pushed != kTextEnd && s.pos > 0 ? 1 : 0);
  if (n <= 0 || static_cast<uint64_t>(n) > end) return "";
  const size_t start = end - static_cast<size_t>(n);
  if (s.from_string) return s.string.substr(start, static_cast<size_t>(n));
  return std::string(reinterpret_cast<const char*>(s.buffer.data()) + start,
                     static_cast<size_t>(n));
}
