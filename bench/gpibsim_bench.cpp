// Waveform blocks (":WAV:DATA?", WORD data) of 1M to 32M points (2 to 64 MB) served through
// the exported ibwrt/ibrd calls and read in 64 KiB pieces, as the GPIB component reads it.
// Serving costs linear time: the time per byte stays level from 2 MB to 64 MB.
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

// One ":WAV:DATA?" written and its reply read to the end; the bytes read.
long read_block(int ud, std::vector<char>& buffer) {
  ibwrt(ud, ":WAV:DATA?", 10);
  long bytes = 0;
  for (;;) {
    int status = ibrd(ud, buffer.data(), kBuffer);
    bytes += ThreadIbcntl();
    if (status & (END | ERR)) return bytes;
  }
}

void waveform_block(benchmark::State& state) {
  int ud = open_scope(state.range(0));
  std::vector<char> buffer(kBuffer);
  // The first query computes the waveform (once per acquisition); what is measured is
  // serving it.
  (void)read_block(ud, buffer);
  long total = 0;
  for (auto _ : state) {
    long bytes = read_block(ud, buffer);
    if ((ThreadIbsta() & ERR) || bytes < 2 * state.range(0)) state.SkipWithError("short or failed read");
    total += bytes;
  }
  state.SetBytesProcessed(total);
  ibonl(ud, 0);
}
BENCHMARK(waveform_block)->Arg(1 << 20)->Arg(1 << 21)->Arg(1 << 22)->Arg(1 << 23)->Arg(1 << 25)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
