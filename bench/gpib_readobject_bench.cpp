// ReadObject of QorNI488 over the simulated bus library, against the library's own ibrd
// loop reading the same ":WAV:DATA?" block in the same chunks: what the component adds.
// Arguments: points (2 bytes each), BufferSize.
#include <gpibsim/bus.h>
#include <gpibsim/ni488.h>
#include <gpibsim/process_bus.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "com/module_exports.h"
#include "io/io.h"
#include "ioutils/read_object.h"
#include "qor_ni488.h"

namespace {

void install_scope(std::int64_t points) {
  gpibsim::BusConfig config = gpibsim::default_config();
  config.boards[0].devices[0].instrument.points = points;
  gpibsim::install_process_bus(std::make_shared<gpibsim::Bus>(config));
}

void component_read_object(benchmark::State& state) {
  setenv("QOR_GPIB_LIBRARY", GPIBSIM_LIBRARY, 1);
  install_scope(state.range(0));
  com::Ptr<io::IIOGpib> io;
  (void)com::factory<gpib::QorNI488>()->CreateInstance(nullptr, io::IIOGpib::iid, io.put_void());
  if (!io || com::failed(io->Connect(com::Variant("GPIB0::7"))) ||
      com::failed(io->put_BufferSize(static_cast<std::int32_t>(state.range(1)))) || com::failed(io->put_Timeout(10000))) {
    state.SkipWithError("component not connected");
    return;
  }
  std::int64_t total = 0;
  for (auto _ : state) {
    com::Ptr<io::IReadObject> reply;
    if (com::failed(io->WriteValue(com::Variant(":WAV:DATA?"))) || com::failed(io->get_ReadObject(&reply))) {
      state.SkipWithError("read failed");
      break;
    }
    total += static_cast<std::int64_t>(static_cast<ioutils::ReadObject*>(reply.get())->bytes().size());
  }
  state.SetBytesProcessed(total);
}

void library_ibrd_loop(benchmark::State& state) {
  install_scope(state.range(0));
  const int ud = ibdev(0, 7, NO_SAD, T10s, 1, 0);
  const long chunk = static_cast<long>(state.range(1)) - 1;
  std::int64_t total = 0;
  for (auto _ : state) {
    std::vector<char> reply;
    ibwrt(ud, ":WAV:DATA?\n", 11);
    for (;;) {
      const std::size_t before = reply.size();
      reply.resize(before + static_cast<std::size_t>(chunk));
      const int status = ibrd(ud, reply.data() + before, chunk);
      reply.resize(before + static_cast<std::size_t>(ThreadIbcntl()));
      if (status & (END | ERR)) break;
    }
    if (ThreadIbsta() & ERR) state.SkipWithError("read failed");
    total += static_cast<std::int64_t>(reply.size());
  }
  state.SetBytesProcessed(total);
  ibonl(ud, 0);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t points : {1 << 20, 2 << 20})
    for (std::int64_t buffer : {1024, 64 * 1024}) b->Args({points, buffer});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(component_read_object)->Apply(sizes);
BENCHMARK(library_ibrd_loop)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
