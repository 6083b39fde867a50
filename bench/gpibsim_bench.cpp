// A 1M-point waveform block (":WAV:DATA?", WORD data, about 2 MB) served through the
// exported ibwrt/ibrd calls and read in 64 KiB pieces, as the GPIB component reads it.
#include <gpibsim/bus.h>
#include <gpibsim/ni488.h>
#include <gpibsim/process_bus.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long kBuffer = 64 * 1024;

int open_scope(std::int64_t points) {
  gpibsim::BusConfig config = gpibsim::default_config();
  config.boards[0].devices[0].instrument.points = points;
  gpibsim::install_process_bus(std::make_shared<gpibsim::Bus>(config));
  return ibdev(0, 7, NO_SAD, T10s, 1, 0);
}

void waveform_block(benchmark::State& state) {
  int ud = open_scope(state.range(0));
  std::vector<char> buffer(kBuffer);
  long total = 0;
  for (auto _ : state) {
    ibwrt(ud, ":WAV:DATA?", 10);
    long bytes = 0;
    for (;;) {
      int status = ibrd(ud, buffer.data(), kBuffer);
      bytes += ThreadIbcntl();
      if (status & (END | ERR)) break;
    }
    if ((ThreadIbsta() & ERR) || bytes < 2 * state.range(0)) state.SkipWithError("short or failed read");
    total += bytes;
  }
  state.SetBytesProcessed(total);
  ibonl(ud, 0);
}
BENCHMARK(waveform_block)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
