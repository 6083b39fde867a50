// The office host's workbook files: one transfer's sheet (a 16k-point two-column waveform,
// 40 label/value cells and a chart) added through the spreadsheet application and saved,
// against the same sheet written by openpyxl; and the first against the 500th sheet of one
// workbook, with the copy of the bytes already in the file measured apart.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "com/dispatch_client.h"
#include "office/spreadsheet.h"
#include "office/testing/transfer_sheet.h"
#include "scratch_folder.h"

namespace {

using com::Variant;
using DispatchPtr = com::Ptr<com::IDispatch>;

constexpr int kPoints = 16384;
constexpr int kItems = 20;  // 40 label/value cells

std::filesystem::path scratch() { return bench::scratch_folder("office_bench"); }

DispatchPtr application() {
  auto addins = com::make<office::AddIns>(office::HostKind::spreadsheet, scratch() / "addins");
  return DispatchPtr(static_cast<com::IDispatch*>(office::spreadsheet::create_application(addins).get()));
}

DispatchPtr object(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
  auto v = com::invoke(o.get(), name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args));
  if (!v) std::abort();
  return v->to_dispatch().value();
}

void call(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
  if (!com::call_method(o.get(), name, std::move(args))) std::abort();
}

void add_transfer(const DispatchPtr& app, int run) {
  office::testing::TransferSheet sheet;
  sheet.name = "Run " + std::to_string(run);
  sheet.points = kPoints;
  sheet.items = kItems;
  if (com::failed(office::testing::write_transfer_sheet(app.get(), sheet))) std::abort();
}

// A new workbook with the transfer's sheet, saved to a new file.
void BM_TransferSheetSaved(benchmark::State& state) {
  DispatchPtr app = application();
  int run = 0;
  for (auto _ : state) {
    DispatchPtr book = object(object(app, "Workbooks"), "Add");
    add_transfer(app, ++run);
    call(book, "SaveAs", {(scratch() / "single.xlsx").string()});
    call(book, "Close", {false});
  }
}
BENCHMARK(BM_TransferSheetSaved)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same sheet by openpyxl, timed by the script itself without python's start-up.
void BM_OpenpyxlSheetSaved(benchmark::State& state) {
  std::string line = std::string("/usr/bin/python3 ") + ZDX_OPENPYXL_SHEET + " '" +
                     (scratch() / "openpyxl.xlsx").string() + "' " + std::to_string(kPoints) + " " +
                     std::to_string(kItems);
  for (auto _ : state) {
    FILE* pipe = ::popen(line.c_str(), "r");
    double seconds = 0;
    bool read = pipe && std::fscanf(pipe, "%lf", &seconds) == 1;
    if (!pipe || ::pclose(pipe) != 0 || !read) {
      state.SkipWithError("the openpyxl script failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_OpenpyxlSheetSaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A workbook file holding sheets transfer sheets, made once per run of the benchmark; it
// is reopened every 50 sheets, so that memory holds only the sheets since.
std::filesystem::path workbook_with(int sheets) {
  std::filesystem::path path = scratch() / ("book" + std::to_string(sheets) + ".xlsx");
  if (std::filesystem::exists(path)) return path;
  DispatchPtr app = application();
  DispatchPtr book = object(object(app, "Workbooks"), "Add");
  call(book, "SaveAs", {path.string()});
  call(book, "Close", {false});
  for (int made = 0; made < sheets;) {
    book = object(object(app, "Workbooks"), "Open", {path.string()});
    for (int k = 0; k < 50 && made < sheets; ++k) add_transfer(app, ++made);
    call(book, "Close", {true});
  }
  return path;
}

// What the heap holds, in small and in large (mapped) blocks alike.
std::size_t heap_bytes() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The next sheet of a workbook that holds range(0) - 1 transfer sheets: added and saved.
// The counter "copy_ms" is a save with nothing new, which only copies the file's bytes;
// "held_MB" is what each saved sheet still holds in memory (its cells, which may change).
void BM_NthSheetOfWorkbook(benchmark::State& state) {
  auto before = static_cast<int>(state.range(0)) - 1;
  std::filesystem::path path = workbook_with(before);
  std::filesystem::path work = scratch() / "nth.xlsx";
  std::filesystem::copy_file(path, work, std::filesystem::copy_options::overwrite_existing);
  DispatchPtr app = application();
  DispatchPtr book = object(object(app, "Workbooks"), "Open", {work.string()});
  int run = before;
  double copy_seconds = 0;
  const std::size_t heap_before = heap_bytes();
  for (auto _ : state) {
    add_transfer(app, ++run);
    call(book, "Save");
    state.PauseTiming();
    auto start = std::chrono::steady_clock::now();
    call(book, "Save");
    copy_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["copy_ms"] = benchmark::Counter(copy_seconds * 1000 / static_cast<double>(state.iterations()));
  state.counters["held_MB"] = benchmark::Counter(
      (static_cast<double>(heap_bytes()) - static_cast<double>(heap_before)) / 1e6 /
      static_cast<double>(state.iterations()));
  state.counters["file_MB"] = benchmark::Counter(static_cast<double>(std::filesystem::file_size(work)) / 1e6);
  call(book, "Close", {false});
}
BENCHMARK(BM_NthSheetOfWorkbook)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(scratch(), ignored);
}
