// The PDF file: numbered objects, the small ones packed into compressed
// object streams, the streams written as they come, and at the end a
// cross-reference stream. Every byte of the document goes through here, so
// that the offsets the cross-reference gives are the bytes' own.
//
// Streams are compressed by worker threads while the pages are set, and
// written in the order they were given, whatever order the workers finish
// them in: the same document is the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/sink.h"
#include "pdf/flate.h"

// Objects packed into one object stream before it is written out.
constexpr size_t kObjectStreamObjects = 200;

// How hard a stream is compressed: the content of pages and the maps at
// libdeflate's 9 (its levels 10 to 12 take the pages 0.5 % smaller for
// twice the work, and the document's last pages longer to finish); a
// font program, the longest of streams and the last to be written, a
// level that keeps the end short; the object streams, dictionaries much
// alike that the hardest level takes four times as long over for a few
// bytes in a hundred thousand, at 9 too.
constexpr int kFlateContent = 9;
constexpr int kFlateFont = 6;
constexpr int kFlateObjects = 9;

// Streams shorter than this are written as they are, whatever their level:
// the zlib form of so few bytes (its header, its checksum) and the /Filter
// entry hardly ever come out shorter, and setting a compressor's tables up
// for each costs more than the rest of its page (a document of many blank
// pages spent nearly all its time there).
constexpr size_t kFlateLeast = 64;

// A compressor and its level.
struct FlateAt {
  int level = 0;
  Flate flate;
};

// One piece of the file in its order: a stream object (its number, its
// dictionary's entries, its data, compressed at `level`) or bytes as they
// are (number 0).
struct PdfPiece {
  uint32_t number = 0;
  std::string entries;
  std::string data;
  int level = 0;
  std::string packed;  // the compressed data, once compressed
  bool flated = false;
  bool ready = false;  // written only by the worker, under the pool's lock
};

// The worker threads and their queue (objects.cc).
struct FlatePool;
struct FlatePoolDeleter {
  void operator()(FlatePool* pool) const;
};

struct PdfFile {
  // `workers`: the threads that compress streams (0: each is compressed
  // when it is given).
  PdfFile(Sink& sink, unsigned workers);
  Sink& sink;
  uint64_t position = 0;  // bytes written so far
  // Per object number (0 unused): 0 while not yet written; an offset + 1;
  // or kInStream | the object stream's number << 16 | the index in it.
  std::vector<uint64_t> xref{0};
  // The object stream being filled: its number, its objects' numbers and
  // offsets ("N OFFSET ..."), their bytes.
  uint32_t pack_number = 0;
  size_t pack_count = 0;
  std::string pack_index;
  std::string pack_body;
  // A running hash of every byte, for the document's identifier.
  uint64_t hash_a = 0xcbf29ce484222325ull;
  uint64_t hash_b = 0x84222325cbf29ce4ull;
  // The pieces given and not yet written, in order; what they hold.
  std::deque<std::unique_ptr<PdfPiece>> pending;
  size_t pending_bytes = 0;
  std::unique_ptr<FlatePool, FlatePoolDeleter> pool;
  // The compressor of the file's own thread.
  FlateAt own;
};

constexpr uint64_t kInStream = 1ull << 63;

// Bytes of the file as they are (the header).
void pdf_raw(PdfFile& f, std::string_view bytes);

// A new object number; the object is written later, once.
uint32_t pdf_reserve(PdfFile& f);

// A dictionary, array or other object that is not a stream, given whole:
// it goes into the object stream being filled.
void pdf_object(PdfFile& f, uint32_t number, std::string_view body);

// A stream: its dictionary's entries other than /Length and /Filter
// ("/Subtype /Type1C", say, or ""), and its data, Flate-compressed at
// `level` (0: not compressed; nor data shorter than kFlateLeast, nor where
// the compression fails).
void pdf_stream(PdfFile& f, uint32_t number, std::string_view entries, std::string data,
                int level = kFlateContent);

// The end of the file: the last object stream, every stream written, the
// cross-reference stream with the trailer's entries (/Root, /Info, /ID),
// startxref and %%EOF. Every object reserved must have been written.
void pdf_finish(PdfFile& f, uint32_t root, uint32_t info);
