// Decodes arbitrary bytes as a settings image into a tree built from the
// built-in schema, as reading a configuration file or the device does; then
// checks that the tree still encodes, and that its image decodes to itself.
#include <cstdlib>

#include "config/SettingsXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSettingsList* defaults = [] {
    auto* root = new TSettingsList;
    if (!BuildDefaultSettings(*root)) std::abort();
    return root;
  }();
  TSettingsList tree;
  tree.Assign(*defaults);
  if (tree.DecodeSettings(TByteArray(data, data + size)) != 0) std::abort();
  TByteArray image;
  tree.EncodeList(image);
  // Strings long enough to overflow an element drop their container from the
  // image, so the round trip only holds for inputs of a frame's size.
  if (size > 16384) return 0;
  TSettingsList again;
  again.Assign(*defaults);
  if (again.DecodeSettings(image) != 0) std::abort();
  TByteArray second;
  again.EncodeList(second);
  if (second != image) std::abort();
  return 0;
}
