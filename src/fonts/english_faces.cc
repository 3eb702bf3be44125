// The English faces: found by PostScript name, read as the Chinese fonts
// are, their glyph names, encodings and outlines through FreeType.
#include "fonts/english_faces.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "fonts/collection.h"
#include "fonts/encodings.h"
#include "fonts/english_widths.h"
#include "fonts/font_discovery.h"
#include "fonts/freetype.h"
#include "fonts/reader.h"

namespace {

// The face that stands in for a name without a file, and its name for
// the user.
constexpr const char* kStandIn = "NimbusMonoPS-Regular";
constexpr const char* kStandInLabel = "Nimbus Mono PS";

bool is_sfnt(const FontSlot& slot) {
  Cursor file = font_hold(slot, slot.directory_at, 4);
  const uint32_t version = cursor_u32(file);
  return !file.failed && (version == 0x00010000 || version == 0x4F54544F /* OTTO */ ||
                          version == 0x74727565 /* true */);
}

// A CFF face with an encoding of its own, or a TrueType face with a
// symbol map and no Unicode map.
bool is_symbolic(const FontSlot& slot) {
  if (slot.freetype && ttf_find_table(slot, "CFF ").present) {
    const CffTop top = cff_top(slot);
    return top.read && top.encoding != 0;
  }
  return ft_symbol_map_only(slot);
}

uint16_t glyph_named(const EnglishFace& face, std::string_view name) {
  if (name.empty() || name == ".notdef") return 0;
  const FontSlot& slot = face.slot;
  if (ft_has_glyph_names(slot)) return ft_glyph_named(slot, std::string(name).c_str());
  const uint32_t code_point = encoding_name_unicode(name);
  return code_point == 0 ? 0 : ft_unicode_glyph(slot, code_point);
}

// Reads the face into `face`; false with the fault, after the file's name,
// in `why`.
bool read_face(Fonts& fonts, const SystemFont& found, EnglishFace& face, std::string* why) {
  FontSlot& slot = face.slot;
  slot.face_wanted = found.face;
  slot.face_written.clear();
  slot.box_side_max = 0xFFFF;
  bool read = font_take_file(fonts.files, fonts.search.whole_file_max, slot, found.file, why) &&
              ttf_read_collection(slot, why);
  if (read && !is_sfnt(slot)) {
    *why = "is not a TrueType or OpenType font";
    read = false;
  }
  read = read && ttf_read_table_directory(slot, why) && ttf_read_head(slot, why) &&
         ft_open_face(fonts.freetype, slot, why);
  if (!read) {
    font_release(slot);
    return false;
  }
  slot.state = 1;
  face.symbolic = is_symbolic(slot);
  if (face.symbolic) {
    ft_builtin_encoding(slot, face.standard);
    face.latin1 = face.standard;
  } else {
    for (size_t b = 0; b < 256; ++b) {
      face.standard[b] = glyph_named(face, kStandardEncoding[b]);
      face.latin1[b] = glyph_named(face, latin1_encoding_name(static_cast<unsigned char>(b)));
    }
  }
  const uint32_t highest = ft_unicode_of_glyphs(slot, face.unicode);
  // A symbolic face's map that gives nothing past Latin-1 is its encoding
  // under another name, no Unicode.
  if (face.symbolic && highest < 0x100) face.unicode.assign(face.unicode.size(), 0);
  return true;
}

// The face of a PostScript name's file: one open already for the same
// file and face, or the file read now. -1 when the system has no file of
// that name (`why` empty) or it cannot be read (`why` says what, with the
// file's name).
// Where Debian's fonts-urw-base35 puts its OpenType faces, each named by
// its PostScript name: looked at first for a standard name, which saves
// reading the system's font list (a good part of a short run's time),
// unless the environment gives fontconfig a configuration of its own,
// whose answer is then the one.
constexpr const char* kUrwDirectory = "/usr/share/fonts/opentype/urw-base35/";

bool urw_file(const std::string& postscript_name, SystemFont* out) {
  if (postscript_name.empty() || postscript_name.find('/') != std::string::npos) return false;
  if (std::getenv("FONTCONFIG_FILE") != nullptr || std::getenv("FONTCONFIG_PATH") != nullptr)
    return false;
  bool standard = postscript_name == kStandIn;
  for (const char* family :
       {"NimbusMonoPS-", "NimbusRoman-", "NimbusSans-", "NimbusSansNarrow-", "URWBookman-",
        "URWGothic-", "C059-", "P052-", "Z003-", "StandardSymbolsPS", "D050000L"})
    standard |= postscript_name.rfind(family, 0) == 0;
  if (!standard) return false;
  const std::string file = std::string(kUrwDirectory) + postscript_name + ".otf";
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out->file = file;
  out->face = 0;
  return true;
}

int16_t face_of_name(Fonts& fonts, const std::string& postscript_name, std::string* why) {
  SystemFont found;
  if (!urw_file(postscript_name, &found) &&
      !system_font_postscript(fonts.system, postscript_name, &found))
    return -1;
  std::vector<std::unique_ptr<EnglishFace>>& faces = fonts.english.faces;
  for (size_t f = 0; f < faces.size(); ++f) {
    const FontSlot& slot = faces[f]->slot;
    if (slot.file_name == found.file && slot.face_wanted == found.face)
      return static_cast<int16_t>(f);
  }
  if (faces.size() >= static_cast<size_t>(INT16_MAX)) {
    *why = "(" + found.file + ") is one face too many";
    return -1;
  }
  auto face = std::make_unique<EnglishFace>();
  std::string fault;
  if (!read_face(fonts, found, *face, &fault)) {
    *why = "(" + found.file + ") " + fault;
    return -1;
  }
  faces.push_back(std::move(face));
  return static_cast<int16_t>(faces.size() - 1);
}

const EnglishFace* face_at(const Fonts& fonts, int16_t face) {
  const auto& faces = fonts.english.faces;
  if (face < 0 || static_cast<size_t>(face) >= faces.size()) return nullptr;
  return faces[static_cast<size_t>(face)].get();
}

}  // namespace

EnglishFaceOpened english_face_open(Fonts& fonts, const std::string& postscript_name) {
  EnglishFaceOpened opened;
  const auto known = fonts.english.names.find(postscript_name);
  if (known != fonts.english.names.end()) {
    opened.face = known->second.face;
    opened.substituted = known->second.substituted;
    return opened;
  }
  std::string why;
  opened.face = face_of_name(fonts, std::string(english_installed_name(postscript_name)), &why);
  if (opened.face < 0) {
    opened.substituted = true;
    std::string stand_in_why;
    opened.face = face_of_name(fonts, kStandIn, &stand_in_why);
    const std::string said = "English font " + postscript_name + " " +
                             (why.empty() ? "has no font file on this machine" : why);
    if (opened.face >= 0)
      opened.messages.push_back(said + "; the PDF sets it in " + kStandInLabel);
    else
      opened.messages.push_back(said + ", nor has " + kStandInLabel +
                                ", which would stand in for it (Debian's fonts-urw-base35 has it)");
  }
  fonts.english.names.emplace(postscript_name,
                              EnglishFaces::Given{opened.face, opened.substituted});
  return opened;
}

std::string english_face_file(const Fonts& fonts, int16_t face) {
  const EnglishFace* f = face_at(fonts, face);
  return f ? f->slot.file_name : std::string();
}

uint16_t english_face_glyph_of_byte(const Fonts& fonts, int16_t face, unsigned char byte,
                                    bool latin1) {
  const EnglishFace* f = face_at(fonts, face);
  if (f == nullptr) return 0;
  return latin1 ? f->latin1[byte] : f->standard[byte];
}

uint16_t english_face_glyph_named(const Fonts& fonts, int16_t face, std::string_view name) {
  const EnglishFace* f = face_at(fonts, face);
  return f ? glyph_named(*f, name) : 0;
}

uint32_t english_face_unicode(const Fonts& fonts, int16_t face, uint16_t glyph) {
  const EnglishFace* f = face_at(fonts, face);
  return f && glyph < f->unicode.size() ? f->unicode[glyph] : 0;
}

uint16_t english_face_advance(const Fonts& fonts, int16_t face, uint16_t glyph) {
  const EnglishFace* f = face_at(fonts, face);
  return f ? slot_glyph_advance(f->slot, glyph) : 0;
}

bool english_face_program(const Fonts& fonts, int16_t face, FontProgram* out) {
  const EnglishFace* f = face_at(fonts, face);
  if (f == nullptr || !slot_program(f->slot, out)) return false;
  out->symbolic = f->symbolic;
  return true;
}

GlyphLoad english_face_outline(Fonts& fonts, int16_t face, uint16_t glyph, Outline& out,
                               std::string* why) {
  outline_clear(out);
  const EnglishFace* f = face_at(fonts, face);
  if (f == nullptr) return GlyphLoad::refused;
  switch (ft_read_outline(f->slot, glyph, 0, 0, kGlyphPointsMax, out, why)) {
    case GlyphRead::ok:
      return GlyphLoad::ok;
    case GlyphRead::empty:
      return GlyphLoad::empty;
    case GlyphRead::too_large:
      return GlyphLoad::too_many_points;
    case GlyphRead::damaged:
      break;
  }
  return GlyphLoad::damaged;
}
