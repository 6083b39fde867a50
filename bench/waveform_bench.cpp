// GetWaveformData and GetWaveformArrays of the core over the scripted I/O component: a
// 1M-point trace through block unpacking, scaling, the time axis and the client tables or
// arrays. Bytes are the block's
// data bytes (2 per point); the script is laid out and the tables freed outside the timing.
// Argument: points. Timed in CPU time: the path is single-threaded, and on a shared machine
// wall time measures the neighbours. The tables are 32 MB of fresh memory per call; with
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=536870912:glibc.malloc.mmap_threshold=536870912
// the heap stays warm between calls, as in a client that transfers repeatedly, and the
// kernel's page clearing drops out of the figure.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdint>
#include <vector>

#include "ioutils/testing/scripted_io.h"
#include "server/core47310.h"

namespace {

std::vector<std::uint8_t> ramp(std::int64_t points) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(points) * 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>((i / 2) % 65536 - 32768));
    bytes[i] = static_cast<std::uint8_t>(word >> 8);
    bytes[i + 1] = static_cast<std::uint8_t>(word & 0xFF);
  }
  return bytes;
}

// Member: the core's GetWaveformData (tables of variants) or GetWaveformArrays (arrays of
// doubles). The time axis of repeated reads is rounded once, as in a client that
// transfers one timebase set-up repeatedly.
template <auto Member>
void read_waveform(benchmark::State& state) {
  const std::int64_t points = state.range(0);
  auto core = com::make<server::CCore47310>();
  auto io = com::make<ioutils::testing::ScriptedIO>();
  io->set_connected("GPIB0::7::INSTR");
  io->reply("TESSEN,47310B,US40010101,A.04.00\n");
  io->reply("GPIB\n");
  std::string model;
  if (com::failed(core->Connection().put_IO(static_cast<io::IIO*>(io.get()))) ||
      com::failed(core->Connection().ConnectInstrument(&model))) {
    state.SkipWithError("not connected");
    return;
  }
  core->SetModel(model);
  const auto block = ramp(points);
  const auto preamble =
      fmt::format("1,0,{},1,1.953125E-12,-2.0000000001E-8,0,2.44140625E-5,0,0,1,2E-8,-2E-8\n", points);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    io->clear_record();
    io->reply("47381A\n");
    io->reply("1\n");
    io->reply(preamble);
    io->reply_block(block);
    state.ResumeTiming();
    com::Variant time, data;
    if (com::failed(((*core).*Member)(1, 0, &time, &data, nullptr, nullptr))) {
      state.SkipWithError("the waveform read failed");
      break;
    }
    bytes += static_cast<std::int64_t>(block.size());
    state.PauseTiming();
    time = com::Variant();
    data = com::Variant();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
}

}  // namespace

void get_waveform_data(benchmark::State& state) { read_waveform<&server::CCore47310::GetWaveformData>(state); }
void get_waveform_arrays(benchmark::State& state) { read_waveform<&server::CCore47310::GetWaveformArrays>(state); }

BENCHMARK(get_waveform_data)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(get_waveform_arrays)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
