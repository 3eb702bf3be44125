// The Chinese fonts of Debian's font packages (Arphic, cwTeX, WenQuanYi,
// Noto CJK), which the test set-up installs; tests that need them skip when
// they are absent.
#pragma once

#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

struct DebianFont {
  const char* path;          // the installed file
  const char* dir;           // its directory, for -fp
  const char* name;          // the base name KIVO is given (with :N for a face)
  int face;                  // the face FreeType is asked for
  const char* family = "";   // the fontconfig family of that face
  const char* package = "";  // the Debian package that installs the file
  const char* label = "";    // for test names: letters, digits and _
};

inline const DebianFont kBkai00mp = {"/usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf",
                                     "/usr/share/fonts/truetype/arphic-bkai00mp",
                                     "bkai00mp",
                                     0,
                                     "AR PL KaitiM Big5",
                                     "fonts-arphic-bkai00mp",
                                     "bkai00mp"};
inline const DebianFont kBsmi00lp = {"/usr/share/fonts/truetype/arphic-bsmi00lp/bsmi00lp.ttf",
                                     "/usr/share/fonts/truetype/arphic-bsmi00lp",
                                     "bsmi00lp",
                                     0,
                                     "AR PL Mingti2L Big5",
                                     "fonts-arphic-bsmi00lp",
                                     "bsmi00lp"};
// The face KIVO takes by default: AR PL UKai TW.
inline const DebianFont kUkaiTw = {"/usr/share/fonts/truetype/arphic/ukai.ttc",
                                   "/usr/share/fonts/truetype/arphic",
                                   "ukai",
                                   2,
                                   "AR PL UKai TW",
                                   "fonts-arphic-ukai",
                                   "ukai"};
inline const DebianFont kUkaiCn = {"/usr/share/fonts/truetype/arphic/ukai.ttc",
                                   "/usr/share/fonts/truetype/arphic",
                                   "ukai:0",
                                   0,
                                   "AR PL UKai CN",
                                   "fonts-arphic-ukai",
                                   "ukai_0"};
inline const DebianFont kUmingTw = {"/usr/share/fonts/truetype/arphic/uming.ttc",
                                    "/usr/share/fonts/truetype/arphic",
                                    "uming",
                                    2,
                                    "AR PL UMing TW",
                                    "fonts-arphic-uming",
                                    "uming"};
inline const DebianFont kCwming = {"/usr/share/fonts/truetype/cwtex/cwming.ttf",
                                   "/usr/share/fonts/truetype/cwtex",
                                   "cwming",
                                   0,
                                   "cwTeXMing",
                                   "fonts-cwtex-ming",
                                   "cwming"};
inline const DebianFont kCwkai = {"/usr/share/fonts/truetype/cwtex/cwkai.ttf",
                                  "/usr/share/fonts/truetype/cwtex",
                                  "cwkai",
                                  0,
                                  "cwTeXKai",
                                  "fonts-cwtex-kai",
                                  "cwkai"};
inline const DebianFont kWqyZenhei = {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                                      "/usr/share/fonts/truetype/wqy",
                                      "wqy-zenhei",
                                      0,
                                      "WenQuanYi Zen Hei",
                                      "fonts-wqy-zenhei",
                                      "wqy_zenhei"};
inline const DebianFont kWqyMicrohei = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                        "/usr/share/fonts/truetype/wqy",
                                        "wqy-microhei",
                                        0,
                                        "WenQuanYi Micro Hei",
                                        "fonts-wqy-microhei",
                                        "wqy_microhei"};
// The faces KIVO takes by default from the Noto CJK collections: the TC
// ones (face 3), whose outlines are CFF.
inline const DebianFont kNotoSansTc = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                       "/usr/share/fonts/opentype/noto",
                                       "NotoSansCJK-Regular",
                                       3,
                                       "Noto Sans CJK TC",
                                       "fonts-noto-cjk",
                                       "NotoSansCJK_TC"};
inline const DebianFont kNotoSerifTc = {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
                                        "/usr/share/fonts/opentype/noto",
                                        "NotoSerifCJK-Regular",
                                        3,
                                        "Noto Serif CJK TC",
                                        "fonts-noto-cjk",
                                        "NotoSerifCJK_TC"};

// Every Traditional Chinese face of the packages, each once.
inline const std::vector<const DebianFont*> kDebianChineseFonts = {
    &kBkai00mp, &kBsmi00lp,  &kUkaiTw,      &kUmingTw,    &kCwming,
    &kCwkai,    &kWqyZenhei, &kWqyMicrohei, &kNotoSansTc, &kNotoSerifTc};

inline bool font_installed(const DebianFont& f) {
  return ::access(f.path, R_OK) == 0;
}

// The file name with its extension ("ukai.ttc").
inline std::string font_file_of(const DebianFont& f) {
  const std::string path = f.path;
  return path.substr(path.rfind('/') + 1);
}

// The base name without the face ("ukai" of "ukai:0").
inline std::string font_base_of(const DebianFont& f) {
  const std::string name = f.name;
  return name.substr(0, name.find(':'));
}

// A font as a test parameter: its label.
inline void PrintTo(const DebianFont* f, std::ostream* os) {
  *os << f->label;
}

// Why a test of the font skips.
inline std::string font_absent(const DebianFont& f) {
  return std::string(f.package) + " is not installed (no " + f.path + ")";
}
