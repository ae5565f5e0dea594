// Reads the version block of an arbitrary firmware image, as the updater does
// with the files it is given: either a clean refusal or four decimal fields
// taken from inside the image.
#include <cstdlib>
#include <string>

#include "common/CommonUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TByteArray image(data, data + size);
  std::string version;
  try {
    version = SoftVersionOfImage(image);
  } catch (const EFormatError&) {
    return 0;
  }
  if (size < 40) std::abort();
  for (int field = 1; field <= 4; ++field) {
    const std::string text = GetField(version, ".", field);
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) std::abort();
  }
  if (!GetField(version, ".", 5).empty()) std::abort();
  return 0;
}
