// CML codec throughput: encoding and walking a stream of small elements.
#include <benchmark/benchmark.h>

#include "config/CMLDecode.h"
#include "config/CMLEncode.h"

// Builds the encoded stream by appending each element's bytes; the tag cycles through i & 0xFF, so
// element 300 gets tag 44 and value 2375700.
static TByteArray MakeStream(int elements) {
  TByteArray stream, element;
  for (int i = 0; i < elements; ++i) {
    GetUIntTag(i & 0xFF, static_cast<uint32_t>(i * 7919), element);
    stream.insert(stream.end(), element.begin(), element.end());
  }
  return stream;
}

static void BM_EncodeUInt(benchmark::State& state) {
  TByteArray element;
  uint32_t n = 0;
  for (auto _ : state) {
    // The value grows each iteration, so every encoding is of a different number.
    GetUIntTag(7, n++, element);
    benchmark::DoNotOptimize(element.data());
  }
}
BENCHMARK(BM_EncodeUInt);

static void BM_WalkStream(benchmark::State& state) {
  // The stream is built before the timed loop, so only the walk is measured.
  const TByteArray stream = MakeStream(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TByteSpan rest(stream), value;
    uint8_t tag;
    int len;
    uint64_t sum = 0;
    while (GetTag(rest, tag, len, value) == cmlOk) sum += GetUIntValue(value);
    benchmark::DoNotOptimize(sum);
  }
  // Throughput counts the encoded stream bytes walked per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_WalkStream)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
