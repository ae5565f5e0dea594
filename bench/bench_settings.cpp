// Settings data: building the tree from the built-in schema (once per program
// start), encoding the configuration image and decoding it into a tree.
#include <benchmark/benchmark.h>

#include "config/SettingsXml.h"

static void BM_BuildDefaultTree(benchmark::State& state) {
  for (auto _ : state) {
    TSettingsList tree;
    benchmark::DoNotOptimize(BuildDefaultSettings(tree));
  }
}
BENCHMARK(BM_BuildDefaultTree)->Unit(benchmark::kMicrosecond);

static void BM_EncodeDefaults(benchmark::State& state) {
  TSettingsList tree;
  BuildDefaultSettings(tree);
  TByteArray image;
  for (auto _ : state) {
    tree.EncodeList(image);
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_EncodeDefaults)->Unit(benchmark::kMicrosecond);

static void BM_DecodeDefaults(benchmark::State& state) {
  TSettingsList tree;
  BuildDefaultSettings(tree);
  TByteArray image;
  tree.EncodeList(image);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.DecodeSettings(image));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_DecodeDefaults)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
