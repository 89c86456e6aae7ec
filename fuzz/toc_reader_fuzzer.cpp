// cdrdao's TOC files: our reader on any bytes.
#include "fuzz/SheetFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::CheckSheet(data, size, "TOC-Datei", disc::ParseToc);
}
