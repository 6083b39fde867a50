// The LAN job of the peer benchmark, done by the system: the automation server's core over
// the socket component, against an instrument served over TCP (zdx sim serve). Steps:
// connect and identify; ten channel measurements with their result codes; a waveform of
// the first instrument and one of the second, each read and scaled into the client
// table. Prints one JSON object of the wall time of each step in milliseconds.
//
//   lan_job TCPIP0::127.0.0.1::5025::SOCKET TCPIP0::127.0.0.1::5026::SOCKET
#include <chrono>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "com/module_exports.h"
#include "io/io.h"
#include "qor_io_socket.h"
#include "server/core47310.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* step, com::HRESULT hr) {
  auto info = com::take_error_info();
  std::fprintf(stderr, "lan_job: %s failed with 0x%08X: %s\n", step, static_cast<unsigned>(hr),
               info ? info->description.c_str() : "");
  std::exit(1);
}

void check(const char* step, com::HRESULT hr) {
  if (com::failed(hr)) fail(step, hr);
}

// A core connected to the instrument at resource through a socket component of its own.
com::Ptr<server::CCore47310> connect(const std::string& resource) {
  auto factory = com::factory<iosocket::QorIOSocket>();
  com::Ptr<io::IIO> io;
  check("creating the socket component", factory->CreateInstance(nullptr, io::IIO::iid, io.put_void()));
  check("Connect", io->Connect(com::Variant(resource)));
  auto core = com::make<server::CCore47310>();
  check("IO", core->Connection().put_IO(io.get()));
  std::string model;
  check("ConnectInstrument", core->Connection().ConnectInstrument(&model));
  core->SetModel(model);
  return core;
}

// One waveform of channel 1, read and scaled: the number of points in the table.
std::size_t waveform(server::CCore47310& core) {
  com::Variant time, data;
  check("GetWaveformData", core.GetWaveformData(1, 0, &time, &data, nullptr, nullptr));
  return data.array_if() ? data.array_if()->size() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lan_job RESOURCE_16K RESOURCE_1M\n");
    return 2;
  }
  const auto start = Clock::now();
  auto small = connect(argv[1]);
  const double identify = ms_since(start);

  auto step = Clock::now();
  for (int i = 0; i < 10; ++i) {
    std::string code;
    double value = 0;
    check("Measure.Amplitude.VPP", small->VPP(1, &code, &value));
  }
  const double measurements = ms_since(step);

  step = Clock::now();
  const std::size_t small_points = waveform(*small);
  const double waveform_16k = ms_since(step);

  step = Clock::now();
  auto large = connect(argv[2]);
  const std::size_t large_points = waveform(*large);
  const double waveform_1m = ms_since(step);

  std::printf("%s\n", fmt::format(R"({{"identify": {:.3f}, "measurements": {:.3f}, "waveform_16k": {:.3f}, )"
                                  R"("waveform_1m": {:.3f}, "points": [{}, {}]}})",
                                  identify, measurements, waveform_16k, waveform_1m, small_points, large_points)
                          .c_str());
  return 0;
}
