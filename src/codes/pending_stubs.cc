// PLACEHOLDER so that the tree links while the control-code reader is being
// written: delete this file when interpret_codes() is implemented.
#include "codes/codes.h"
#include "driver/textfile.h"

void interpret_codes() {
  for (;;) {
    int c = text_getc();
    if (c == '@' || c == kTextEnd) return;
  }
}
