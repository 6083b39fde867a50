// A schedule of repeated transfers into one workbook, run by the toolbar driver with a clock
// that jumps to each start date: the per-transfer time must stay flat as the workbook grows
// (the last within 1.5 times the first). Each run is a whole data transfer of the default
// oscilloscope items with the waveform and its chart, through the server and the GPIB
// component on the simulated instrument, into the office host's workbook in memory; the
// workbook is saved once at the end. Reports the first, median and last transfer, their
// ratio, the process's peak resident memory after the schedule and after the save, and the
// save.
//
//   transfer_schedule_bench [--runs=N] [--points=N] [--times=FILE] [google benchmark options]
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "bench_control.h"
#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "launch/launch.h"
#include "office/addins.h"
#include "office/spreadsheet.h"
#include "scratch_folder.h"
#include "toolbar/toolbar_driver.h"

namespace {

using com::Variant;
using DispatchPtr = com::Ptr<com::IDispatch>;
using Milliseconds = std::chrono::duration<double, std::milli>;

int g_runs = 500;
int g_points = 16384;
std::string g_times_file;  // --times=FILE: each transfer's wall and processor milliseconds

std::filesystem::path scratch() { return bench::scratch_folder("transfer_schedule_bench"); }

[[noreturn]] void die(std::string_view what) {
  auto info = com::take_error_info();
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(),
               info ? info->description.c_str() : "no description");
  std::error_code ignored;
  std::filesystem::remove_all(scratch(), ignored);
  std::exit(1);
}

template <class T>
T check(com::Result<T> r, std::string_view what) {
  if (!r) die(what);
  return std::move(r).value();
}


// A clock that jumps to each date the schedule waits for.
class JumpingClock final : public toolbar::Clock {
 public:
  com::Date now() override { return now_; }
  void wait_until(com::Date when) override { now_.value = std::max(now_.value, when.value); }
  void interrupt() override {}

 private:
  com::Date now_{46369.0};  // 2026-12-13 00:00
};

// The process registers the bench control, the server and the GPIB component in a registry
// of its own, with the simulated instrument recording the given number of points.
void prepare_process() {
  auto folder = scratch();
  ::setenv("QOR_REGISTRY", (folder / "registry").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  auto bus = folder / "bus.json";
  std::ofstream(bus) << R"({"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7, "points": )" << g_points
                     << "}]}]}";
  launch::prepare(launch::program_installation(), launch::LaunchOptions{true, bus.string()});
  auto control = check(com::Module::load(BENCH_TRANSFER_CONTROL), "loading the bench control");
  if (com::failed(control.register_server())) die("registering the bench control");
}

// The shipped spreadsheet add-in with the bench control in place of the toolbar control.
office::AddinFile install_addin(const com::Ptr<office::AddIns>& addins) {
  std::ifstream in(std::filesystem::path(ZDX_OFFICE_ADDINS) / "ORMELINZDX.XLA");
  std::ostringstream text;
  text << in.rdbuf();
  std::string addin = text.str();
  addin.replace(addin.find("OrmelinZDXLib.OrmelinZDX"), 24, benchcontrol::kProgId);
  auto path = scratch() / "BENCH.XLA";
  std::ofstream(path) << addin;
  auto added = check(addins->add(path, true), "installing the add-in");
  return *added->definition();
}

DispatchPtr object(const DispatchPtr& o, std::string_view name, std::vector<Variant> args = {}) {
  auto v = check(com::invoke(o.get(), name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args)), name);
  return check(v.to_dispatch(), name);
}

double peak_rss_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The first, median and last transfer, and the medians of the first and last ten against
// each other (one transfer alone is at the mercy of whatever else the machine does).
void report(benchmark::State& state, const std::string& prefix, const std::vector<std::chrono::nanoseconds>& times) {
  std::vector<double> ms;
  for (auto t : times) ms.push_back(Milliseconds(t).count());
  auto ten = static_cast<std::ptrdiff_t>(std::min<std::size_t>(10, ms.size()));
  double first10 = median({ms.begin(), ms.begin() + ten});
  double last10 = median({ms.end() - ten, ms.end()});
  state.counters[prefix + "first_ms"] = ms.front();
  state.counters[prefix + "median_ms"] = median(ms);
  state.counters[prefix + "last_ms"] = ms.back();
  state.counters[prefix + "last/first"] = ms.back() / ms.front();
  state.counters[prefix + "first10_ms"] = first10;
  state.counters[prefix + "last10_ms"] = last10;
  state.counters[prefix + "last10/first10"] = last10 / first10;
}

void BM_TransferSchedule(benchmark::State& state) {
  prepare_process();
  auto addins = com::make<office::AddIns>(office::HostKind::spreadsheet, scratch() / "addins");
  auto addin = install_addin(addins);
  DispatchPtr app(static_cast<com::IDispatch*>(office::spreadsheet::create_application(addins).get()));
  DispatchPtr book = object(object(app, "Workbooks"), "Add");
  JumpingClock clock;
  auto driver = check(
      toolbar::ToolbarDriver::attach(addin, toolbar::HostDocument{office::HostKind::spreadsheet, app, book, 0}, clock),
      "attaching the toolbar");
  auto control = driver->control().query<benchcontrol::IBenchControl>();
  control->configure("GPIB0::7::INSTR", g_runs, com::Date{46369.5});

  constexpr std::int32_t kConnect = 2, kGetData = 5;
  if (com::failed(driver->press(kConnect))) die(control->failure());

  Milliseconds save{};
  double schedule_rss = 0;
  for (auto _ : state) {
    if (com::failed(driver->press(kGetData))) die(control->failure());
    if (!driver->scheduled()) die("the schedule was not confirmed");
    if (com::failed(driver->run_schedule()) || !control->failure().empty()) die(control->failure());
    schedule_rss = peak_rss_mib();
    auto began = std::chrono::steady_clock::now();
    if (!com::call_method(book.get(), "SaveAs", {Variant((scratch() / "schedule.xlsx").string())}))
      die("saving the workbook");
    save = std::chrono::steady_clock::now() - began;
  }

  if (control->transfer_times().size() != static_cast<std::size_t>(g_runs)) die("the schedule ended early");
  state.counters["runs"] = g_runs;
  state.counters["points"] = g_points;
  report(state, "", control->transfer_times());
  report(state, "cpu_", control->transfer_cpu_times());
  if (!g_times_file.empty()) {
    std::ofstream out(g_times_file);
    for (int i = 0; i < g_runs; ++i)
      out << Milliseconds(control->transfer_times()[i]).count() << ' '
          << Milliseconds(control->transfer_cpu_times()[i]).count() << '\n';
  }
  state.counters["schedule_peak_rss_MiB"] = schedule_rss;  // before the save
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.counters["save_ms"] = save.count();
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(scratch() / "schedule.xlsx")) / (1 << 20);
}
BENCHMARK(BM_TransferSchedule)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Takes --runs=N and --points=N off the command line before the benchmark library sees it.
void take_options(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--runs=")) g_runs = std::atoi(argv[i] + 7);
    else if (arg.starts_with("--points=")) g_points = std::atoi(argv[i] + 9);
    else if (arg.starts_with("--times=")) g_times_file = argv[i] + 8;
    else argv[kept++] = argv[i];
  }
  argc = kept;
  if (g_runs < 1 || g_points < 16) {
    std::fprintf(stderr, "--runs must be at least 1 and --points at least 16\n");
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  take_options(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(scratch());
  return 0;
}
