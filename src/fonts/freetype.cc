#include "fonts/freetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_OUTLINE_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// FreeType's own texts for its error codes, from its error list.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
  { 0, nullptr }          \
  }                       \
  ;
namespace {
struct FreeTypeErrorText {
  int code;
  const char* text;
};
const FreeTypeErrorText kFreeTypeErrors[] =
#include FT_ERRORS_H

    std::string error_text(FT_Error error) {
  for (const FreeTypeErrorText& e : kFreeTypeErrors)
    if (e.text != nullptr && e.code == error) return e.text;
  char code[32];
  std::snprintf(code, sizeof code, "FreeType error %d", error);
  return code;
}

}  // namespace

// Every block FreeType allocates is linked into its library's list, and
// whatever is still there when the library is done is freed then.
// FreeType 2.12 loses the bytes of a CFF glyph it read through a stream
// when the glyph names a Font DICT the font does not have (fixed in
// FreeType 2.13); a damaged font must not cost memory a run never gets
// back.
struct alignas(std::max_align_t) FreeTypeBlock {
  FreeTypeBlock* prev = nullptr;
  FreeTypeBlock* next = nullptr;
};

struct FreeTypeLibrary {
  FT_Library library = nullptr;
  FT_MemoryRec_ memory{};
  FreeTypeBlock blocks;  // the list's head: blocks.next is the newest
};

namespace {

void link_block(FreeTypeLibrary& l, FreeTypeBlock* b) {
  b->prev = &l.blocks;
  b->next = l.blocks.next;
  if (b->next != nullptr) b->next->prev = b;
  l.blocks.next = b;
}

void unlink_block(FreeTypeBlock* b) {
  b->prev->next = b->next;
  if (b->next != nullptr) b->next->prev = b->prev;
}

void* ft_block_alloc(FT_Memory memory, long size) {
  if (size <= 0) return nullptr;
  void* raw = std::malloc(sizeof(FreeTypeBlock) + static_cast<size_t>(size));
  if (raw == nullptr) return nullptr;
  auto* b = new (raw) FreeTypeBlock;
  link_block(*static_cast<FreeTypeLibrary*>(memory->user), b);
  return b + 1;
}

void ft_block_free(FT_Memory, void* block) {
  if (block == nullptr) return;
  FreeTypeBlock* b = static_cast<FreeTypeBlock*>(block) - 1;
  unlink_block(b);
  std::free(b);
}

void* ft_block_realloc(FT_Memory memory, long, long new_size, void* block) {
  if (block == nullptr) return ft_block_alloc(memory, new_size);
  FreeTypeBlock* b = static_cast<FreeTypeBlock*>(block) - 1;
  unlink_block(b);
  void* raw = std::realloc(b, sizeof(FreeTypeBlock) + static_cast<size_t>(new_size < 0 ? 0 : new_size));
  if (raw == nullptr) {
    // The old block stays FreeType's, and stays listed.
    link_block(*static_cast<FreeTypeLibrary*>(memory->user), b);
    return nullptr;
  }
  b = static_cast<FreeTypeBlock*>(raw);
  link_block(*static_cast<FreeTypeLibrary*>(memory->user), b);
  return b + 1;
}

// A library of FreeType's default modules and properties (as
// FT_Init_FreeType makes it) on the listed memory.
FT_Error start_library(FreeTypeLibrary& l) {
  l.memory.user = &l;
  l.memory.alloc = ft_block_alloc;
  l.memory.free = ft_block_free;
  l.memory.realloc = ft_block_realloc;
  const FT_Error error = FT_New_Library(&l.memory, &l.library);
  if (error != 0) return error;
  FT_Add_Default_Modules(l.library);
  FT_Set_Default_Properties(l.library);
  return 0;
}

}  // namespace

void FreeTypeLibraryDeleter::operator()(FreeTypeLibrary* l) const {
  if (l == nullptr) return;
  if (l->library != nullptr) FT_Done_Library(l->library);
  while (l->blocks.next != nullptr) ft_block_free(&l->memory, l->blocks.next + 1);
  delete l;
}

// A face, the file it reads and, for a file read in pieces, the stream
// FreeType reads it through (which must stay where it is while the face
// is open).
struct FreeTypeFace {
  FT_Face face = nullptr;
  FT_StreamRec stream{};
  std::shared_ptr<FontFile> file;
  bool short_read = false;  // a read of the stream came up short
  // FreeType reads a byte or a few at a time between its frames: such
  // reads are served from the last few blocks read around them.
  struct Block {
    std::vector<uint8_t> bytes;
    unsigned long at = 0;
  };
  std::array<Block, 4> blocks;
  size_t next_block = 0;  // the one read over next
};

void FreeTypeFaceDeleter::operator()(FreeTypeFace* f) const {
  if (f == nullptr) return;
  if (f->face != nullptr) FT_Done_Face(f->face);
  delete f;
}

namespace {

// FreeType's read of the stream: a seek (count 0) answers 0 when the
// offset lies inside the file as it was opened; a read is a pread of the
// bytes asked for, and how many there were. A file that has become
// shorter gives fewer, which FreeType takes for an error.
unsigned long stream_read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                          unsigned long count) {
  FreeTypeFace& f = *static_cast<FreeTypeFace*>(stream->descriptor.pointer);
  if (count == 0) return offset > stream->size ? 1 : 0;
  if (offset >= stream->size) return 0;
  const unsigned long wanted = std::min<unsigned long>(count, stream->size - offset);
  // Bytes the slots hold are not read again.
  if (font_file_copy_held(*f.file, offset, wanted, buffer)) return wanted;
  constexpr unsigned long kBlock = 4096;
  if (wanted <= kBlock / 4) {
    FreeTypeFace::Block* block = nullptr;
    for (FreeTypeFace::Block& b : f.blocks)
      if (offset >= b.at && offset + wanted <= b.at + b.bytes.size()) block = &b;
    if (block == nullptr) {
      block = &f.blocks[f.next_block];
      f.next_block = (f.next_block + 1) % f.blocks.size();
      block->at = offset - offset % kBlock;
      if (offset + wanted > block->at + kBlock) block->at = offset;
      block->bytes.resize(std::min<unsigned long>(kBlock, stream->size - block->at));
      const uint64_t got = font_file_read(*f.file, block->at, block->bytes.size(), block->bytes.data());
      block->bytes.resize(static_cast<size_t>(got));
    }
    const unsigned long end = block->at + block->bytes.size();
    const unsigned long given = offset < end ? std::min(wanted, end - offset) : 0;
    if (given > 0) std::memcpy(buffer, block->bytes.data() + (offset - block->at), given);
    if (given < wanted) f.short_read = true;
    return given;
  }
  const uint64_t got = font_file_read(*f.file, offset, wanted, buffer);
  if (got < wanted) f.short_read = true;
  return static_cast<unsigned long>(got);
}

// What FreeType reads of a CFF font for every glyph besides its
// charstring, held so that the stream gives it from memory: the metrics
// (hmtx, held already, and vmtx) and the offsets of the CharStrings INDEX
// (u16 count, u8 offSize, (count + 1) offsets). Damaged or absent, they
// are left to FreeType's reads.
void hold_per_glyph_tables(const FontSlot& slot) {
  const TableSlice vmtx = ttf_find_table(slot, "vmtx");
  if (vmtx.present) font_hold(slot, vmtx.offset, vmtx.length);
  const TableSlice cff = ttf_find_table(slot, "CFF ");
  if (!cff.present) return;
  const CffTop top = cff_top(slot);
  if (!top.read || top.charstrings == 0) return;
  Cursor index = font_hold(slot, uint64_t{cff.offset} + top.charstrings, 3);
  const uint16_t count = cursor_u16(index);
  const uint8_t size = cursor_u8(index);
  if (index.failed || size < 1 || size > 4) return;
  const uint64_t length = 3 + (uint64_t{count} + 1) * size;
  if (top.charstrings + length <= cff.length)
    font_hold(slot, uint64_t{cff.offset} + top.charstrings, length);
}

}  // namespace

bool ft_open_face(FreeTypeHandle& library, FontSlot& slot, std::string* why) {
  slot.ft_face.reset();
  if (!library) {
    std::unique_ptr<FreeTypeLibrary, FreeTypeLibraryDeleter> made(new FreeTypeLibrary);
    const FT_Error error = start_library(*made);
    if (error != 0) {
      *why = "cannot be read: FreeType does not start (" + error_text(error) + ")";
      return false;
    }
    library = std::move(made);
  }
  // Made where it stays: the stream is FreeType's from here on.
  std::unique_ptr<FreeTypeFace, FreeTypeFaceDeleter> made(new FreeTypeFace);
  FreeTypeFace& f = *made;
  f.file = slot.file;
  FT_Open_Args args{};
  if (f.file->whole) {
    // A file read whole: FreeType reads the bytes in memory.
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = f.file->whole.get();
    args.memory_size = static_cast<FT_Long>(f.file->size);
  } else {
    // A file read in pieces: FreeType reads what it needs, when it needs
    // it, through a stream of the file's own.
    hold_per_glyph_tables(slot);
    f.stream.base = nullptr;
    f.stream.size = static_cast<unsigned long>(f.file->size);
    f.stream.pos = 0;
    f.stream.descriptor.pointer = &f;
    f.stream.read = stream_read;
    f.stream.close = nullptr;
    args.flags = FT_OPEN_STREAM;
    args.stream = &f.stream;
  }
  FT_Face face = nullptr;
  const FT_Error error =
      FT_Open_Face(library->library, &args, static_cast<FT_Long>(slot.face), &face);
  if (error != 0) {
    *why = f.short_read ? std::string(kShorterWhileRead)
                        : "is damaged: FreeType cannot read it (" + error_text(error) + ")";
    return false;
  }
  f.face = face;
  slot.ft_face = std::move(made);
  if (!FT_IS_SCALABLE(face)) {
    slot.ft_face.reset();
    *why = "has no outlines";
    return false;
  }
  return true;
}

namespace {

// The decomposition of one outline into the record's segments.
struct Decomposer {
  Outline& out;
  int32_t origin_x, origin_y;
  bool open_contour = false;
  bool out_of_range = false;

  OutlinePoint point(const FT_Vector* v) {
    const int64_t x = static_cast<int64_t>(v->x) - origin_x;
    const int64_t y = static_cast<int64_t>(v->y) - origin_y;
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) out_of_range = true;
    return {static_cast<double>(x), static_cast<double>(y)};
  }

  void add(SegmentKind kind, OutlinePoint a, OutlinePoint b = {}, OutlinePoint c = {}) {
    out.segments.push_back(OutlineSegment{kind, {a, b, c}});
  }

  void close() {
    if (open_contour) add(SegmentKind::close, {});
    open_contour = false;
  }
};

Decomposer& of(void* user) {
  return *static_cast<Decomposer*>(user);
}

int move_to(const FT_Vector* to, void* user) {
  Decomposer& d = of(user);
  d.close();
  d.add(SegmentKind::move, d.point(to));
  d.open_contour = true;
  return 0;
}

int line_to(const FT_Vector* to, void* user) {
  Decomposer& d = of(user);
  d.add(SegmentKind::line, d.point(to));
  return 0;
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
  Decomposer& d = of(user);
  d.add(SegmentKind::quad, d.point(control), d.point(to));
  return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  Decomposer& d = of(user);
  d.add(SegmentKind::cubic, d.point(c1), d.point(c2), d.point(to));
  return 0;
}

}  // namespace

GlyphRead ft_read_outline(const FontSlot& slot, uint16_t glyph, int32_t origin_x, int32_t origin_y,
                          size_t max_points, Outline& out, std::string* why) {
  outline_clear(out);
  if (!slot.ft_face) {
    *why = "its font is not open";
    return GlyphRead::damaged;
  }
  FT_Face face = slot.ft_face->face;
  if (glyph >= face->num_glyphs) {
    *why = "its index lies past the font's glyphs";
    return GlyphRead::damaged;
  }
  slot.ft_face->short_read = false;
  const FT_Error error =
      FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  if (error != 0) {
    *why = slot.ft_face->short_read ? std::string("its data cannot be read: ") + kShorterSinceOpened
                                    : "FreeType cannot load it (" + error_text(error) + ")";
    return GlyphRead::damaged;
  }
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    *why = "it is not an outline";
    return GlyphRead::damaged;
  }
  const FT_Outline& outline = face->glyph->outline;
  if (outline.n_contours <= 0 || outline.n_points <= 0) return GlyphRead::empty;
  if (static_cast<size_t>(outline.n_points) > max_points) return GlyphRead::too_large;
  Decomposer d{out, origin_x, origin_y};
  const FT_Outline_Funcs funcs = {move_to, line_to, conic_to, cubic_to, 0, 0};
  const FT_Error walk = FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &d);
  d.close();
  if (walk != 0) {
    outline_clear(out);
    *why = "its outline cannot be walked (" + error_text(walk) + ")";
    return GlyphRead::damaged;
  }
  if (d.out_of_range) {
    outline_clear(out);
    *why = "its outline reaches outside 16-bit coordinates";
    return GlyphRead::damaged;
  }
  return GlyphRead::ok;
}

namespace {

FT_Face face_of(const FontSlot& slot) {
  return slot.ft_face ? slot.ft_face->face : nullptr;
}

bool set_charmap(FT_Face face, bool (*wanted)(const FT_CharMap)) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i)
    if (wanted(face->charmaps[i])) return FT_Set_Charmap(face, face->charmaps[i]) == 0;
  return false;
}

bool is_unicode(const FT_CharMap map) {
  return map->encoding == FT_ENCODING_UNICODE;
}

bool is_symbol(const FT_CharMap map) {
  return map->encoding == FT_ENCODING_MS_SYMBOL;
}

// A CFF's own encoding (or the expert one).
bool is_adobe_own(const FT_CharMap map) {
  return map->encoding == FT_ENCODING_ADOBE_CUSTOM || map->encoding == FT_ENCODING_ADOBE_EXPERT;
}

// FreeType's best Unicode map (UCS-4 before UCS-2).
bool select_unicode(FT_Face face) {
  return FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
}

uint16_t glyph_at(FT_Face face, FT_ULong code) {
  const FT_UInt glyph = FT_Get_Char_Index(face, code);
  return glyph < static_cast<FT_UInt>(face->num_glyphs) ? static_cast<uint16_t>(glyph) : 0;
}

// Fills `out` with the glyphs of codes 0..255 of the map current, each at
// code + base; true when any code has a glyph.
bool fill_codes(FT_Face face, FT_ULong base, std::array<uint16_t, 256>& out) {
  bool any = false;
  for (FT_ULong code = 0; code < 256; ++code) {
    out[code] = glyph_at(face, base + code);
    any = any || out[code] != 0;
  }
  return any;
}

}  // namespace

bool ft_cid_keyed(const FontSlot& slot) {
  FT_Face face = face_of(slot);
  FT_Bool cid_keyed = 0;
  return face != nullptr && FT_Get_CID_Is_Internally_CID_Keyed(face, &cid_keyed) == 0 && cid_keyed;
}

bool ft_glyph_cid(const FontSlot& slot, uint16_t glyph, uint16_t* cid) {
  FT_Face face = face_of(slot);
  if (face == nullptr || glyph >= face->num_glyphs || !ft_cid_keyed(slot)) return false;
  FT_UInt value = 0;
  if (FT_Get_CID_From_Glyph_Index(face, glyph, &value) != 0 || value > 0xFFFF) return false;
  *cid = static_cast<uint16_t>(value);
  return true;
}

bool ft_has_glyph_names(const FontSlot& slot) {
  FT_Face face = face_of(slot);
  return face != nullptr && FT_HAS_GLYPH_NAMES(face);
}

uint16_t ft_glyph_named(const FontSlot& slot, const char* name) {
  FT_Face face = face_of(slot);
  if (face == nullptr || !FT_HAS_GLYPH_NAMES(face)) return 0;
  const FT_UInt glyph = FT_Get_Name_Index(face, name);
  return glyph < static_cast<FT_UInt>(face->num_glyphs) ? static_cast<uint16_t>(glyph) : 0;
}

void ft_builtin_encoding(const FontSlot& slot, std::array<uint16_t, 256>& out) {
  out.fill(0);
  FT_Face face = face_of(slot);
  if (face == nullptr) return;
  if (set_charmap(face, is_adobe_own) && fill_codes(face, 0, out)) return;
  if (set_charmap(face, is_symbol) && (fill_codes(face, 0xF000, out) || fill_codes(face, 0, out)))
    return;
  if (select_unicode(face) && fill_codes(face, 0, out)) return;
  out.fill(0);
}

bool ft_symbol_map_only(const FontSlot& slot) {
  FT_Face face = face_of(slot);
  if (face == nullptr) return false;
  bool symbol = false, unicode = false;
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    symbol = symbol || is_symbol(face->charmaps[i]);
    unicode = unicode || is_unicode(face->charmaps[i]);
  }
  return symbol && !unicode;
}

uint16_t ft_unicode_glyph(const FontSlot& slot, uint32_t code_point) {
  FT_Face face = face_of(slot);
  if (face == nullptr || !select_unicode(face)) return 0;
  return glyph_at(face, code_point);
}

uint32_t ft_unicode_of_glyphs(const FontSlot& slot, std::vector<uint32_t>& out) {
  out.clear();
  FT_Face face = face_of(slot);
  if (face == nullptr) return 0;
  out.assign(static_cast<size_t>(face->num_glyphs), 0);
  if (!select_unicode(face)) return 0;
  uint32_t highest = 0;
  FT_UInt glyph = 0;
  // Codes come in increasing order: the first for a glyph is its lowest.
  for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0;
       code = FT_Get_Next_Char(face, code, &glyph)) {
    if (glyph >= out.size() || code > 0x10FFFF) continue;
    if (out[glyph] == 0) out[glyph] = static_cast<uint32_t>(code);
    highest = static_cast<uint32_t>(code);
  }
  return highest;
}
