// CUE sheets: our scan and libcue on any bytes.
#include "fuzz/SheetFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::CheckSheet(data, size, "CUE-Datei", disc::ParseCue);
}
