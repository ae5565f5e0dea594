// Decodes arbitrary bytes as a settings image into a tree built from the
// built-in schema, as reading a configuration file or the device does; then
// checks that the tree still encodes, and that its image decodes to itself.
#include <cstdlib>

#include "config/SettingsXml.h"

namespace {

// Two trees built once and reset to their defaults for every input, the way
// the configurator refills its one tree in place.
TSettingsList& Tree(int which) {
  static TSettingsList* trees[2] = {nullptr, nullptr};
  if (!trees[which]) {
    trees[which] = new TSettingsList;
    if (!BuildDefaultSettings(*trees[which])) std::abort();
  }
  trees[which]->SetDefaultToCurrent();
  return *trees[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSettingsList& tree = Tree(0);
  if (tree.DecodeSettings(TByteArray(data, data + size)) != 0) std::abort();
  TByteArray image;
  tree.EncodeList(image);
  // Strings long enough to overflow an element drop their container from the
  // image, so the round trip only holds for inputs of a frame's size.
  // An image equal to the defaults' own has nothing left to compare.
  static const TByteArray defaults = [] {
    TByteArray d;
    Tree(1).EncodeList(d);
    return d;
  }();
  if (size > 16384 || image == defaults) return 0;
  TSettingsList& again = Tree(1);
  if (again.DecodeSettings(image) != 0) std::abort();
  TByteArray second;
  again.EncodeList(second);
  if (second != image) std::abort();
  return 0;
}
