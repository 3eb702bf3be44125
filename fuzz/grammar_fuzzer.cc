// libFuzzer target: see grammar_case in fuzz_cases.h.
#include "fuzz/fuzz_cases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_run(grammar_case(data, size));
  return 0;
}
