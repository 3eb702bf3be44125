// The PDF file: numbered objects, the small ones packed into compressed
// object streams, the streams written as they come, and at the end a
// cross-reference stream. Every byte of the document goes through here, so
// that the offsets the cross-reference gives are the bytes' own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/sink.h"
#include "pdf/flate.h"

// Objects packed into one object stream before it is written out.
constexpr size_t kObjectStreamObjects = 200;

struct PdfFile {
  explicit PdfFile(Sink& sink) : sink(sink) {}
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
  Flate flate;
  std::string scratch;  // the compressed bytes of a stream
};

constexpr uint64_t kInStream = 1ull << 63;

// Bytes of the file as they are (the header, a stream's data).
void pdf_raw(PdfFile& f, std::string_view bytes);

// A new object number; the object is written later, once.
uint32_t pdf_reserve(PdfFile& f);

// A dictionary, array or other object that is not a stream, given whole:
// it goes into the object stream being filled.
void pdf_object(PdfFile& f, uint32_t number, std::string_view body);

// A stream: its dictionary's entries other than /Length and /Filter
// ("/Subtype /Type1C", say, or ""), and its data, Flate-compressed when
// `compress` (and the compression works).
void pdf_stream(PdfFile& f, uint32_t number, std::string_view entries, std::string_view data,
                bool compress = true);

// The end of the file: the last object stream, the cross-reference stream
// with the trailer's entries (/Root, /Info, /ID), startxref and %%EOF.
// Every object reserved must have been written.
void pdf_finish(PdfFile& f, uint32_t root, uint32_t info);
