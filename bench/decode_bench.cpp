// Blocks decoded per second on each page, for 280-byte blocks cut from streams of the
// sentences the page shows, mixed with the other sentences a box sends.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "decode/decoder.h"
#include "support/nmea.h"

namespace {

using test::NmeaSentence;

constexpr std::size_t kBlock = 280;

std::string PageStream(int page) {
  static const std::vector<std::vector<std::string>> bodies = {
      {"IIXDR,C,14.8,C,WATERT1", "IIXDR,P,1.0132,B,BAROMT2", "IIXDR,C,18.3,C,AIRTMP3", "IIMWV,045.0,R,12.5,N,A",
       "IIXDR,U,12.6,V,BATTRY4", "IIXDR,C,,C,ENGTMP5", "IIXDR,A,-3.5,D,RUDDER6", "IIXDR,C,22.1,C,CABINT7"},
      {"IIXDR,C,14.8,C,WATERT9", "IIXDR,P,1.0132,B,BAROMTA", "IIXDR,C,18.3,C,AIRTMPB", "IIMWV,045.0,R,12.5,N,A",
       "IIXDR,U,12.6,V,BATTRYC", "IIXDR,C,,C,ENGTMPD", "IIXDR,A,-3.5,D,RUDDERE", "IIXDR,C,22.1,C,CABINTF"},
      {"SDVHW,245.1,T,242.3,M,6.2,N,11.5,K", "SDDPT,11.0,0.5", "SDVHW,245.3,T,242.5,M,6.3,N,11.7,K",
       "SDDBT,36.1,f,11.0,M,6.0,F", "SDMTW,14.8,C", "SDVLW,1523.4,N,12.6,N"},
      {"GPRMC,083005.00,A,4916.4512,N,12311.1234,W,0.4,054.7,150307,020.3,E,A",
       "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", "GPVTG,054.7,T,034.4,M,000.4,N,000.7,K,A",
       "GPRMC,083006.00,A,4916.4520,N,12311.1240,W,0.5,055.1,150307,020.3,E,A"},
      {"GPGLL,4916.4512,N,12311.1234,W,083005.00,A,A",
       "GPGGA,083005.00,4916.4512,N,12311.1234,W,1,08,0.9,545.4,M,46.9,M,,",
       "GPGLL,4916.4520,N,12311.1240,W,083006.00,A,A", "HCHDG,238.5,,,2.3,E"},
  };
  std::string stream;
  while (stream.size() < 3 * kBlock) {
    for (const std::string& body : bodies[static_cast<std::size_t>(page)]) stream += NmeaSentence(body);
  }
  return stream;
}

void BM_DecodeBlock(benchmark::State& state) {
  const int page = static_cast<int>(state.range(0));
  // The default keys and a grid of dashes, as start-up leaves them without a page file.
  const decode::PageKeyTable& pageKeys = decode::DefaultPageKeys();
  decode::Grid grid = {};
  decode::FillGrid(grid, decode::kDashCell);
  std::string label, value;
  decode::CaptureEntries capture;
  // Blocks that start inside a sentence, as the reader's do.
  const std::string stream = PageStream(page);
  const std::vector<std::string> blocks = {stream.substr(17, kBlock), stream.substr(17 + kBlock, kBlock)};
  std::size_t next = 0;
  for (auto _ : state) {
    decode::DecodeBlock(blocks[next], page, pageKeys, {grid, label, value, capture});
    next ^= 1;
    benchmark::DoNotOptimize(grid);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBlock));
}
BENCHMARK(BM_DecodeBlock)->DenseRange(0, 4)->ArgName("page");

}  // namespace

BENCHMARK_MAIN();
