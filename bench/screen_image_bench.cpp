// A 640 x 480 screen dump of the simulated 47310, fetched through QorNI488 over the
// simulated bus library and converted as a screen-image request converts it: the fetch
// (query, block read, data bytes), the GIF decode, the raw copy and the six scratch
// formats written to the scratch folder, and the enhanced-metafile picture. Each stage
// alone, then the whole request, by hand and through the server's core.
#include <gpibsim/bus.h>
#include <gpibsim/process_bus.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "com/file_replacement.h"
#include "com/module_exports.h"
#include "com/picture.h"
#include "imaging/codec.h"
#include "imaging/files.h"
#include "io/io.h"
#include "qor_ni488.h"
#include "server/core47310.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Sets QOR_GPIB_LIBRARY to the simulated bus library and installs a process-wide simulated bus
// with the default configuration before the component is created. It then connects to GPIB0::7
// with a timeout of 10000, and any failure returns an empty pointer, which makes Fixture::ready
// false.
com::Ptr<io::IIOGpib> connect_scope() {
  setenv("QOR_GPIB_LIBRARY", GPIBSIM_LIBRARY, 1);
  gpibsim::install_process_bus(std::make_shared<gpibsim::Bus>(gpibsim::default_config()));
  com::Ptr<io::IIOGpib> io;
  (void)com::factory<gpib::QorNI488>()->CreateInstance(nullptr, io::IIOGpib::iid, io.put_void());
  // The CreateInstance result is discarded, so an instance that was never created shows up here as
  // an empty io before Connect is tried.
  if (!io || com::failed(io->Connect(com::Variant("GPIB0::7"))) || com::failed(io->put_Timeout(10000))) return {};
  return io;
}

// The screen as the server takes it: the block's data bytes from the field list.
Bytes fetch(io::IIOGpib& io) {
  // Sends the display-data query, takes the reply object and sets its field list to block-data
  // mode before reading the value. Any failing step, or a value that is not an array, gives an
  // empty vector.
  com::Ptr<io::IReadObject> reply;
  com::Ptr<io::IFieldList> fields;
  com::Variant value;
  if (com::failed(io.WriteValue(com::Variant(":DISP:DATA? GIF,SCR,NORM"))) || com::failed(io.get_ReadObject(&reply)) ||
      com::failed(reply->get_FieldList(&fields)) ||
      com::failed(fields->put_Mode(static_cast<std::int32_t>(io::FieldMode::BlockData))) ||
      com::failed(fields->get_Value(&value)) || !value.array_if())
    return {};
  // The span only views the variant's array, so the bytes are copied into an owned vector that
  // outlives value.
  const auto bytes = value.array_if()->span<std::uint8_t>();
  return {bytes.begin(), bytes.end()};
}

struct Scratch {
  imaging::FileFormat format;
  const char* name;
};
// Six entries, indexed 0 to 5 by screen_scratch_file's DenseRange and walked in order by
// screen_request.
constexpr Scratch kScratch[] = {
    {imaging::FileFormat::wmf, "ScreenImage.wmf"}, {imaging::FileFormat::emf, "ScreenImage.emf"},
    {imaging::FileFormat::gif, "ScreenImage.gif"}, {imaging::FileFormat::tiff, "ScreenImage.tif"},
    {imaging::FileFormat::bmp, "ScreenImage.bmp"}, {imaging::FileFormat::jpeg, "ScreenImage.jpg"},
};

// Encodes, then writes atomically without flushing. Returns false if encoding gives no bytes or
// the write is not ok; the error code is not passed on.
bool write_scratch(const imaging::Image& image, const std::filesystem::path& folder, const Scratch& file) {
  const auto bytes = imaging::encode(image, file.format);
  int error = 0;
  return bytes &&
         com::write_file_atomically(folder / file.name, bytes.value(), com::Flush::none, error) == com::FileWrite::ok;
}

// The picture is sized from the image's pixel width and height, converted to himetric at the
// metafile resolution. Only whether it was built is returned, and it is released at once.
bool make_picture(const imaging::Image& image) {
  auto emf = imaging::encode(image, imaging::FileFormat::emf);
  if (!emf) return false;
  auto picture = com::Picture::from_enhanced_metafile(
      std::move(emf).value(), com::himetric_from_pixels(image.width, imaging::kMetafileDotsPerInch),
      com::himetric_from_pixels(image.height, imaging::kMetafileDotsPerInch));
  return picture.ok();
}

// Members initialise in declaration order and each uses the one before: io, then the fetched gif,
// then its decode. Every benchmark builds its own Fixture, so the connection and first fetch
// happen before the timed loop.
struct Fixture {
  com::Ptr<io::IIOGpib> io = connect_scope();
  Bytes gif = io ? fetch(*io) : Bytes{};
  imaging::Expected<imaging::Image> image = imaging::decode_gif(gif);
  imaging::Expected<std::filesystem::path> folder = imaging::scratch_folder();
  bool ready() const { return io && image && folder; }
};

void screen_fetch(benchmark::State& state) {
  Fixture f;
  if (!f.ready()) return state.SkipWithError("no screen");
  for (auto _ : state) benchmark::DoNotOptimize(fetch(*f.io));
  state.counters["gif_bytes"] = static_cast<double>(f.gif.size());
}

void screen_decode(benchmark::State& state) {
  Fixture f;
  if (!f.ready()) return state.SkipWithError("no screen");
  for (auto _ : state) benchmark::DoNotOptimize(imaging::decode_gif(f.gif));
}

void screen_scratch_file(benchmark::State& state) {
  Fixture f;
  if (!f.ready()) return state.SkipWithError("no screen");
  // range(0) runs 0 to 5, one benchmark instance per scratch format, and every iteration
  // overwrites the same file.
  const Scratch& file = kScratch[state.range(0)];
  state.SetLabel(file.name);
  for (auto _ : state)
    if (!write_scratch(f.image.value(), f.folder.value(), file)) return state.SkipWithError("write failed");
  // Measured once after the timed loop; the loop's encodes succeeded, so the result is present
  // here.
  state.counters["bytes"] = static_cast<double>(imaging::encode(f.image.value(), file.format)->size());
}

void screen_picture(benchmark::State& state) {
  Fixture f;
  if (!f.ready()) return state.SkipWithError("no screen");
  for (auto _ : state)
    if (!make_picture(f.image.value())) return state.SkipWithError("no picture");
}

// The whole request as a client makes it: the core's GetScreenImage over the component.
void screen_get_screen_image(benchmark::State& state) {
  Fixture f;
  if (!f.ready()) return state.SkipWithError("no screen");
  // The core is given the fixture's connection, so it reads the same simulated scope; each
  // iteration's picture is released at the end of the loop body.
  auto core = com::make<server::CCore47310>();
  if (com::failed(core->put_IO(f.io.get()))) return state.SkipWithError("core not connected");
  for (auto _ : state) {
    com::Ptr<com::IPicture> picture;
    if (com::failed(core->GetScreenImage(0, &picture))) return state.SkipWithError("no picture");
  }
}

// The whole request: fetch, raw copy, decode, six scratch files, picture.
void screen_request(benchmark::State& state) {
  Fixture f;
  if (!f.ready()) return state.SkipWithError("no screen");
  for (auto _ : state) {
    const Bytes gif = fetch(*f.io);
    int error = 0;
    (void)com::write_file_atomically(f.folder.value() / "Image.bmp", gif, com::Flush::none, error);
    const auto image = imaging::decode_gif(gif);
    if (!image) return state.SkipWithError("decode failed");
    for (const Scratch& file : kScratch)
      if (!write_scratch(image.value(), f.folder.value(), file)) return state.SkipWithError("write failed");
    if (!make_picture(image.value())) return state.SkipWithError("no picture");
  }
}

BENCHMARK(screen_fetch)->Unit(benchmark::kMillisecond);
BENCHMARK(screen_decode)->Unit(benchmark::kMillisecond);
// One instance per kScratch entry; every benchmark reports in milliseconds.
BENCHMARK(screen_scratch_file)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(screen_picture)->Unit(benchmark::kMillisecond);
BENCHMARK(screen_request)->Unit(benchmark::kMillisecond);
BENCHMARK(screen_get_screen_image)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
