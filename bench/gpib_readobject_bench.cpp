// ReadObject of QorNI488 for long replies (definite-length blocks of 2 to 64 MiB, as waveform
// data and screen images arrive), against a bare ibrd loop into one reused buffer reading the
// same reply in the same chunks: what the component adds, and whether its cost stays linear in
// the reply's length.
//
// The reply comes from the fake bus library of the component's tests, which answers every read
// by copying from one fixed reply (each write starts it over): the simulated instrument's own
// cost of producing a reply is not part of what is measured here (gpibsim_bench measures it).
// The *_cold cases empty the caches before every read; in the others a short reply stays
// cached between reads. Arguments: MiB of block data, BufferSize.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "com/module_exports.h"
#include "fake_ni488.h"
#include "io/io.h"
#include "ioutils/read_object.h"
#include "ni488_library.h"
#include "qor_ni488.h"

namespace {

constexpr int kEnd = 0x2000, kErr = 0x8000;

// "#<n><length><data>\n" with length MiB of data.
std::string block_reply(std::int64_t mib) {
  const std::string length = std::to_string(mib << 20);
  std::string reply = fmt::format("#{}{}", length.size(), length);
  reply.append(static_cast<std::size_t>(mib << 20), '\x5a');
  reply.push_back('\n');
  return reply;
}

void set_reply(const benchmark::State& state) {
  const std::string reply = block_reply(state.range(0));
  fake_ni488_set_reply(reply.data(), static_cast<long>(reply.size()));
}

// Writes every cache line of a buffer larger than the last-level cache (32 MiB here), so that
// the next reply is read as a bus delivers it, into memory no cache holds; otherwise a short
// reply and the buffer it lands in stay cached from one read to the next, and a long one
// cannot.
void evict_caches(benchmark::State& state) {
  static std::vector<char> sweep(std::size_t{96} << 20);
  state.PauseTiming();
  for (std::size_t i = 0; i < sweep.size(); i += 64) ++sweep[i];
  benchmark::DoNotOptimize(sweep.data());
  state.ResumeTiming();
}

void read_objects(benchmark::State& state, bool cold) {
  setenv("QOR_GPIB_LIBRARY", FAKE_NI488_LIBRARY, 1);
  set_reply(state);
  com::Ptr<io::IIOGpib> io;
  (void)com::factory<gpib::QorNI488>()->CreateInstance(nullptr, io::IIOGpib::iid, io.put_void());
  if (!io || com::failed(io->Connect(com::Variant("GPIB0::7"))) ||
      com::failed(io->put_BufferSize(static_cast<std::int32_t>(state.range(1))))) {
    state.SkipWithError("component not connected");
    return;
  }
  std::int64_t total = 0;
  for (auto _ : state) {
    if (cold) evict_caches(state);
    com::Ptr<io::IReadObject> reply;
    if (com::failed(io->WriteValue(com::Variant(":WAV:DATA?"))) || com::failed(io->get_ReadObject(&reply))) {
      state.SkipWithError("read failed");
      break;
    }
    total += static_cast<std::int64_t>(static_cast<ioutils::ReadObject*>(reply.get())->bytes().size());
  }
  state.SetBytesProcessed(total);
}

// The library bound as the component binds it: its status variables are read where the
// library keeps them (a direct reference from here would read a copy of them).
void ibrd_loop(benchmark::State& state, bool cold) {
  set_reply(state);
  auto library = gpib::Ni488Library::bind(FAKE_NI488_LIBRARY);
  if (!library) {
    state.SkipWithError("library not bound");
    return;
  }
  const long chunk = static_cast<long>(state.range(1)) - 1;
  std::vector<char> reply;
  std::int64_t total = 0;
  for (auto _ : state) {
    if (cold) evict_caches(state);
    library->ibwrt(0, ":WAV:DATA?\n", 11);
    reply.clear();
    int status = 0;
    for (;;) {
      const std::size_t before = reply.size();
      reply.resize(before + static_cast<std::size_t>(chunk));
      status = library->ibrd(0, reply.data() + before, chunk);
      reply.resize(before + static_cast<std::size_t>(library->status().cnt));
      if (status & (kEnd | kErr)) break;
    }
    if (status & kErr) state.SkipWithError("read failed");
    total += static_cast<std::int64_t>(reply.size());
  }
  state.SetBytesProcessed(total);
}

void component_read_object(benchmark::State& state) { read_objects(state, false); }
void component_read_object_cold(benchmark::State& state) { read_objects(state, true); }
void library_ibrd_loop(benchmark::State& state) { ibrd_loop(state, false); }
void library_ibrd_loop_cold(benchmark::State& state) { ibrd_loop(state, true); }

constexpr std::int64_t kMiB[] = {2, 4, 8, 16, 64};

void warm(benchmark::internal::Benchmark* b) {
  for (std::int64_t buffer : {1024, 64 * 1024})
    for (std::int64_t mib : kMiB) b->Args({mib, buffer});
  b->ArgNames({"MiB", "BufferSize"});
  // A session's first long reply pays for its buffer's first touch; the steady state is measured.
  b->MinWarmUpTime(0.5);
  b->Unit(benchmark::kMillisecond);
}

// With the default BufferSize; a fixed count of reads, as every one pays for a sweep.
void cold(benchmark::internal::Benchmark* b) {
  for (std::int64_t mib : kMiB) b->Args({mib, 1024});
  b->ArgNames({"MiB", "BufferSize"});
  b->Iterations(20);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(component_read_object)->Apply(warm);
BENCHMARK(library_ibrd_loop)->Apply(warm);
BENCHMARK(component_read_object_cold)->Apply(cold);
BENCHMARK(library_ibrd_loop_cold)->Apply(cold);

}  // namespace

BENCHMARK_MAIN();
