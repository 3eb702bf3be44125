#include "fonts/freetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>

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

struct FreeTypeLibrary {
  FT_Library library = nullptr;
};

void FreeTypeLibraryDeleter::operator()(FreeTypeLibrary* l) const {
  if (l == nullptr) return;
  if (l->library != nullptr) FT_Done_FreeType(l->library);
  delete l;
}

struct FreeTypeFace {
  FT_Face face = nullptr;
};

void FreeTypeFaceDeleter::operator()(FreeTypeFace* f) const {
  if (f == nullptr) return;
  if (f->face != nullptr) FT_Done_Face(f->face);
  delete f;
}

bool ft_open_face(FreeTypeHandle& library, FontSlot& slot, std::string* why) {
  slot.ft_face.reset();
  if (!library) {
    FT_Library made = nullptr;
    const FT_Error error = FT_Init_FreeType(&made);
    if (error != 0) {
      *why = "cannot be read: FreeType does not start (" + error_text(error) + ")";
      return false;
    }
    library.reset(new FreeTypeLibrary{made});
  }
  FT_Face face = nullptr;
  const FT_Error error =
      FT_New_Memory_Face(library->library, slot.data, static_cast<FT_Long>(slot.size),
                         static_cast<FT_Long>(slot.face), &face);
  if (error != 0) {
    *why = "is damaged: FreeType cannot read it (" + error_text(error) + ")";
    return false;
  }
  slot.ft_face.reset(new FreeTypeFace{face});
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
  const FT_Error error =
      FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  if (error != 0) {
    *why = "FreeType cannot load it (" + error_text(error) + ")";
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
