// Walks an arbitrary byte stream element by element, as every CML decoder does,
// and checks that each element re-encodes to the bytes it was taken from.
#include <cstdlib>

#include "config/CMLDecode.h"
#include "config/CMLEncode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TByteArray stream(data, data + size);
  uint8_t tag = 0;
  int len = 0;
  TByteArray value;
  while (true) {
    const TByteArray before = stream;
    const uint8_t code = GetTag(stream, tag, len, value);
    if (code != cmlOk) {
      if (stream != before) std::abort();
      break;
    }
    if (static_cast<int>(value.size()) != len) std::abort();
    TByteArray element;
    if (GetDataTag(tag, value, element) != cmlOk) std::abort();
    // Only minimal length fields re-encode byte for byte (80 00 is a valid but long form of 00).
    const size_t header = before.size() - stream.size() - value.size();
    if (header == 2 || len >= 128)
      if (!std::equal(element.begin(), element.end(), before.begin())) std::abort();
  }
  return 0;
}
