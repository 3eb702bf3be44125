// libFuzzer target: see font_case in fuzz_cases.h.
#include "fuzz/fuzz_cases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_run(font_case(data, size));
  return 0;
}
