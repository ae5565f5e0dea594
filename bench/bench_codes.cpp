// CSV import of the conversion tables: 1 000, 10 000 and 100 000 distinct
// lines into each table (goal: under 1 s for 100 000). The one-by-one adding
// the editors use is measured too, to show why the import loads in bulk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "codes/CidEpafFile.h"
#include "codes/EpafCidFile.h"

namespace {

std::string TempFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("korvan-bench-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// Distinct lines in shuffled order: codes 1000..6999 with decimal digits only
// (the import takes decimal codes), zones 1 and up, random EPAF codes.
std::string CidEpafCsv(int lines) {
  std::mt19937 random(1);
  std::vector<std::string> rows;
  const char qualifiers[] = {'1', '3', '6'};
  for (int i = 0; i < lines; ++i) {
    const int code = i % 3000;
    const std::string cid = qualifiers[code / 1000] + std::to_string(1000 + code % 1000).substr(1);
    rows.push_back(cid + ";" + std::to_string(1 + i / 3000) + ";" + CidEpaf_EpafCodeToStr(random() % 776) + ";x");
  }
  std::shuffle(rows.begin(), rows.end(), random);
  const std::string file = TempFile("cid2epaf-" + std::to_string(lines) + ".csv");
  std::ofstream out(file, std::ios::binary);
  for (const auto& row : rows) out << row << "\r\n";
  return file;
}

std::string EpafCidCsv(int lines) {
  std::mt19937 random(2);
  const std::string file = TempFile("epaf2cid-" + std::to_string(lines) + ".csv");
  std::ofstream out(file, std::ios::binary);
  for (int i = 0; i < lines; ++i)
    out << EpafCid_EpafCodeToStr(static_cast<uint16_t>(random() % 776)) << ";1" << 100 + i % 900 << ";"
        << std::hex << i % 1000 << std::dec << ";x\r\n";
  return file;
}

void BM_ImportCidEpaf(benchmark::State& state) {
  const std::string file = CidEpafCsv(static_cast<int>(state.range(0)));
  TCidEpafTypesList set;
  for (auto _ : state) {
    TCidEpafFile csv;
    csv.LoadCidEpafFile(file);
    csv.FillCidEpafTypesList(&set);
    benchmark::DoNotOptimize(set.GetCount());
  }
  state.counters["entries"] = set.GetCount();
  std::filesystem::remove(file);
}
BENCHMARK(BM_ImportCidEpaf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportEpafCid(benchmark::State& state) {
  const std::string file = EpafCidCsv(static_cast<int>(state.range(0)));
  TEpafCidList table;
  for (auto _ : state) {
    TEpafCidFile csv;
    csv.LoadEpafCidFile(file);
    csv.FillEpafCidTypesList(&table);
    benchmark::DoNotOptimize(table.ActiveCount());
  }
  state.counters["slots"] = table.ActiveCount();
  std::filesystem::remove(file);
}
BENCHMARK(BM_ImportEpafCid)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Adding one entry at a time (sorted after every insertion, duplicates looked
// up linearly), as an editor does.
void BM_AddOneByOne(benchmark::State& state) {
  const std::string file = CidEpafCsv(static_cast<int>(state.range(0)));
  TCidEpafFile csv;
  csv.LoadCidEpafFile(file);
  for (auto _ : state) {
    TCidEpafTypesList set;
    for (const std::string& line : csv.Lines()) {
      const auto a = line.find(';'), b = line.find(';', a + 1), c = line.find(';', b + 1);
      set.Add(line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1, c - b - 1));
    }
    benchmark::DoNotOptimize(set.GetCount());
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_AddOneByOne)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
