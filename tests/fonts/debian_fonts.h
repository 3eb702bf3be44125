// The Chinese fonts of Debian's Arphic packages, which the test set-up
// installs; tests that need them skip when they are absent.
#pragma once

#include <unistd.h>

#include <string>

struct DebianFont {
  const char* path;  // the installed file
  const char* dir;   // its directory, for -fp
  const char* name;  // the base name KIVO is given (with :N for a face)
  int face;          // the face FreeType is asked for
};

inline const DebianFont kBkai00mp = {"/usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf",
                                     "/usr/share/fonts/truetype/arphic-bkai00mp", "bkai00mp", 0};
inline const DebianFont kBsmi00lp = {"/usr/share/fonts/truetype/arphic-bsmi00lp/bsmi00lp.ttf",
                                     "/usr/share/fonts/truetype/arphic-bsmi00lp", "bsmi00lp", 0};
// The face KIVO takes by default: AR PL UKai TW.
inline const DebianFont kUkaiTw = {"/usr/share/fonts/truetype/arphic/ukai.ttc",
                                   "/usr/share/fonts/truetype/arphic", "ukai", 2};
inline const DebianFont kUkaiCn = {"/usr/share/fonts/truetype/arphic/ukai.ttc",
                                   "/usr/share/fonts/truetype/arphic", "ukai:0", 0};
inline const DebianFont kUmingTw = {"/usr/share/fonts/truetype/arphic/uming.ttc",
                                    "/usr/share/fonts/truetype/arphic", "uming", 2};

inline bool font_installed(const DebianFont& f) {
  return ::access(f.path, R_OK) == 0;
}
