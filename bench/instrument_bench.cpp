// Serving a 1M-point ":WAV:DATA?" block straight from the 47310 model, with and without
// generating the record first.
#include <benchmark/benchmark.h>

#include "gpibsim/instrument.h"

namespace {

// Builds a config of 1 << 20 = 1,048,576 points, leaving every other setting at its default.
gpibsim::InstrumentConfig million_points() {
  gpibsim::InstrumentConfig config;
  config.points = 1 << 20;
  return config;
}

void BM_AcquireAndServe1M(benchmark::State& state) {
  gpibsim::Instrument47310 scope(million_points());
  for (auto _ : state) {
    scope.trigger();  // a new acquisition: the record is generated again
    scope.write(":WAV:DATA?");
    benchmark::DoNotOptimize(scope.take_output());
  }
  // 2 << 20 = 2,097,152 bytes per read, two for each of the 2^20 points; the block header is not
  // counted.
  state.SetBytesProcessed(state.iterations() * (2 << 20));
}
BENCHMARK(BM_AcquireAndServe1M)->Unit(benchmark::kMillisecond);

void BM_ServeCached1M(benchmark::State& state) {
  gpibsim::Instrument47310 scope(million_points());
  // This first query and take of its output run before timing, so the loop below serves a record
  // already generated.
  scope.write(":WAV:DATA?");
  scope.take_output();
  for (auto _ : state) {
    scope.write(":WAV:DATA?");
    benchmark::DoNotOptimize(scope.take_output());
  }
  state.SetBytesProcessed(state.iterations() * (2 << 20));
}
BENCHMARK(BM_ServeCached1M)->Unit(benchmark::kMillisecond);

// Times a peak-to-peak query over the 1M-point record; no byte rate is set for it.
void BM_MeasureVpp1M(benchmark::State& state) {
  gpibsim::Instrument47310 scope(million_points());
  for (auto _ : state) {
    scope.write(":MEAS:VPP? CHAN1");
    benchmark::DoNotOptimize(scope.take_output());
  }
}
BENCHMARK(BM_MeasureVpp1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
