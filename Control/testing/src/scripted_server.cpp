/*
 * A fake automation server for tests, made of IDispatch objects built from the kMembers table.
 * Each ScriptedObject holds its dotted path and the table rows whose parent equals that path.
 * Invoke checks the argument count and shape and records each accepted call in the shared State.
 * It then answers from the test's scripted failures, answers and waveform, or with a zero-like
 * default. Tests script results through answer, fail and set_waveform, then inspect calls, paths,
 * inputs_of and called. Every object shares one State through a shared_ptr, so calls on child
 * objects land in the same log as calls on the root.
 */
#include "control/testing/scripted_server.h"

#include <fmt/format.h>
#include <string_view>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "ioutils/dispatch_stub.h"

namespace control::testing {

namespace {

// What Invoke produces for a member. Number, integer, text and boolean give the test's answer or a
// zero default. Object gives a child ScriptedObject unless answered. Waveform fills two out
// arguments instead of the result, and nothing leaves the result untouched.
enum class Returns { nothing, number, integer, text, boolean, object, waveform };

// A member is keyed by parent path plus name, so one name (Count) can appear under both Channels
// and Response.
struct MemberShape {
  std::string_view parent;  // the path of the object that has the member
  std::string_view name;
  // Count of leading in arguments; any out arguments (two for waveform, the optional ErrorMsg)
  // come after them.
  int inputs;
  Returns returns;
  bool error_msg = false;  // takes the optional ErrorMsg out argument after its inputs
};

// The members of the server's object tree that the office side calls.
constexpr MemberShape kMembers[] = {
    {"", "Channels", 0, Returns::object},
    {"", "Measure", 0, Returns::object},
    {"", "Utilities", 0, Returns::object},
    {"", "Timebase", 0, Returns::object},
    {"", "Response", 0, Returns::object},
    {"", "Digitize", 0, Returns::nothing},
    {"", "GetWaveformData", 2, Returns::waveform},
    {"", "GetAcquisitionPoints", 0, Returns::integer},
    {"", "GetInstrumentMode", 0, Returns::integer},
    {"", "SaveScreenImage", 2, Returns::nothing},
    {"Utilities", "InstrumentManufacturer", 0, Returns::text},
    {"Utilities", "InstrumentModel", 0, Returns::text},
    {"Utilities", "InstrumentFirmwareVersion", 0, Returns::text},
    {"Utilities", "InstrumentSerialNumber", 0, Returns::text},
    {"Utilities", "LeftModuleModel", 0, Returns::text, true},
    {"Utilities", "RightModuleModel", 0, Returns::text, true},
    {"Utilities", "LeftModuleSerialNumber", 0, Returns::text, true},
    {"Utilities", "RightModuleSerialNumber", 0, Returns::text, true},
    {"Utilities", "WaveformXUnits", 0, Returns::text},
    {"Utilities", "WaveformYUnits", 0, Returns::text},
    {"Utilities", "setSource", 1, Returns::nothing},
    {"Utilities", "IO", 0, Returns::object},
    {"Utilities.IO", "ConnectionName", 0, Returns::text},
    {"Timebase", "TimebaseUnits", 0, Returns::text, true},
    {"Timebase", "TimebaseDelay", 1, Returns::number, true},
    {"Timebase", "TimebaseScale", 1, Returns::number, true},
    {"Timebase", "TDRHorzRange", 2, Returns::number, true},
    {"Timebase", "TDRHorzPos", 2, Returns::number, true},
    {"Timebase", "TDRRiseTime", 2, Returns::number, true},
    {"Timebase", "TDRVertOffset", 2, Returns::number, true},
    {"Timebase", "TDRVertRange", 2, Returns::number, true},
    {"Channels", "Item", 1, Returns::object},
    {"Channels", "Count", 0, Returns::integer},
    {"Channels.Item", "Enabled", 0, Returns::boolean},
    {"Channels.Item", "ChannelScale", 0, Returns::number, true},
    {"Channels.Item", "ChannelOffset", 0, Returns::number, true},
    {"Response", "Count", 0, Returns::integer},
    {"Response", "RespEnabled", 1, Returns::boolean},
    {"Measure", "ExtinctionRatio", 2, Returns::number, true},
    {"Measure", "Amplitude", 0, Returns::object},
    {"Measure", "Time", 0, Returns::object},
    {"Measure", "Histogram", 0, Returns::object},
    {"Measure", "MaskTest", 0, Returns::object},
    {"Measure", "Marker", 0, Returns::object},
    {"Measure", "TDR", 0, Returns::object},
    {"Measure.Amplitude", "AvgPower", 2, Returns::number, true},
    {"Measure.Amplitude", "ACVrms", 2, Returns::number, true},
    {"Measure.Amplitude", "DCVrms", 2, Returns::number, true},
    {"Measure.Amplitude", "VAmptd", 1, Returns::number, true},
    {"Measure.Amplitude", "VPP", 1, Returns::number, true},
    {"Measure.Amplitude", "Overshoot", 1, Returns::number, true},
    {"Measure.Amplitude", "VTop", 1, Returns::number, true},
    {"Measure.Amplitude", "VBase", 1, Returns::number, true},
    {"Measure.Amplitude", "VMax", 1, Returns::number, true},
    {"Measure.Amplitude", "VMin", 1, Returns::number, true},
    {"Measure.Amplitude", "EyeHeight", 1, Returns::number, true},
    {"Measure.Amplitude", "CrossingPercent", 1, Returns::number, true},
    {"Measure.Amplitude", "SignalToNoise", 1, Returns::number, true},
    {"Measure.Amplitude", "ZeroLevel", 1, Returns::number, true},
    {"Measure.Amplitude", "OneLevel", 1, Returns::number, true},
    {"Measure.Amplitude", "EyeAmplitude", 1, Returns::number, true},
    {"Measure.Time", "FallTime", 2, Returns::number, true},
    {"Measure.Time", "RiseTime", 2, Returns::number, true},
    {"Measure.Time", "JitterPP", 1, Returns::number, true},
    {"Measure.Time", "JitterRMS", 1, Returns::number, true},
    {"Measure.Time", "EyeWidth", 1, Returns::number, true},
    {"Measure.Time", "BitRate", 1, Returns::number, true},
    {"Measure.Time", "DutyCycleDistortionTime", 0, Returns::number, true},
    {"Measure.Time", "DutyCycleDistortionPerc", 0, Returns::number, true},
    {"Measure.Time", "Period", 1, Returns::number, true},
    {"Measure.Time", "Frequency", 1, Returns::number, true},
    {"Measure.Time", "PlusPulseWidth", 1, Returns::number, true},
    {"Measure.Time", "MinusPulseWidth", 1, Returns::number, true},
    {"Measure.Time", "DutyCycle", 1, Returns::number, true},
    {"Measure.Histogram", "Mean", 0, Returns::number, true},
    {"Measure.Histogram", "Median", 0, Returns::number, true},
    {"Measure.Histogram", "Hits", 0, Returns::number, true},
    {"Measure.Histogram", "StandardDev", 0, Returns::number, true},
    {"Measure.Histogram", "OneSD", 0, Returns::number, true},
    {"Measure.Histogram", "TwoSD", 0, Returns::number, true},
    {"Measure.Histogram", "ThreeSD", 0, Returns::number, true},
    {"Measure.Histogram", "Peak", 0, Returns::number, true},
    {"Measure.Histogram", "PP", 0, Returns::number, true},
    {"Measure.Histogram", "Axis", 0, Returns::text},
    {"Measure.MaskTest", "WaveformCount", 0, Returns::number, true},
    {"Measure.MaskTest", "FailedSamples", 0, Returns::number, true},
    {"Measure.MaskTest", "MaskTestTitle", 0, Returns::text, true},
    {"Measure.Marker", "X1", 0, Returns::number, true},
    {"Measure.Marker", "Y1", 0, Returns::number, true},
    {"Measure.Marker", "X2", 0, Returns::number, true},
    {"Measure.Marker", "Y2", 0, Returns::number, true},
    {"Measure.Marker", "DeltaX", 0, Returns::number, true},
    {"Measure.Marker", "DeltaY", 0, Returns::number, true},
    {"Measure.Marker", "MarkerSource1", 0, Returns::text},
    {"Measure.Marker", "MarkerSource2", 0, Returns::text},
    {"Measure.TDR", "LeftModuleInfo", 0, Returns::text, true},
    {"Measure.TDR", "RightModuleInfo", 0, Returns::text, true},
};

// Example: join("Measure", "Amplitude") gives "Measure.Amplitude" and join("", "Digitize") gives
// "Digitize". These strings key the answers, the failures and the call log, and they match the
// parent column of kMembers.
std::string join(std::string_view parent, std::string_view name) {
  return parent.empty() ? std::string(name) : fmt::format("{}.{}", parent, name);
}

}  // namespace

// Answers and failures are keyed by full dotted path. time and data start as empty Variant vectors
// until set_waveform replaces them, and calls keeps every accepted call in order.
struct ScriptedServer::State {
  std::map<std::string, com::Variant> answers;
  std::map<std::string, com::HRESULT> failures;
  com::SafeArray time = com::SafeArray::vector(com::VarType::Variant, 0);
  com::SafeArray data = com::SafeArray::vector(com::VarType::Variant, 0);
  std::vector<ServerCall> calls;
};

namespace {

// One object of the tree (without type information, as the stub gives it): the members of its path in kMembers, by
// DISPID (position + 1).
class ScriptedObject : public ioutils::DispatchStub<com::Object<com::IDispatch>> {
 public:
  // Keeps pointers into the static table in table order. A path with no rows gives an object on
  // which every name lookup fails.
  ScriptedObject(std::shared_ptr<ScriptedServer::State> state, std::string path)
      : state_(std::move(state)), path_(std::move(path)) {
    for (const auto& m : kMembers)
      if (m.parent == path_) members_.push_back(&m);
  }

  // The DISPID is the position in members_ plus one, so 0 never names a member. Names compare
  // case-insensitively; on the root, "channels" gives 1 and "Measure" gives 2.
  com::HRESULT GetIDsOfNames(std::string_view name, com::DispId* id) override {
    if (!id) return com::E_POINTER;
    for (std::size_t i = 0; i < members_.size(); ++i)
      if (com::ascii::equals_nocase(members_[i]->name, name)) {
        *id = static_cast<com::DispId>(i + 1);
        return com::S_OK;
      }
    return com::DISP_E_UNKNOWNNAME;
  }

  com::HRESULT Invoke(com::DispId id, std::uint16_t, com::Variant* args, std::uint32_t count,
                      com::Variant* result) override {
    // Rejects 0, negatives and anything past the member count before indexing members_.
    if (id < 1 || static_cast<std::size_t>(id) > members_.size()) return com::DISP_E_MEMBERNOTFOUND;
    const MemberShape& m = *members_[static_cast<std::size_t>(id - 1)];
    std::string path = join(path_, m.name);
    auto inputs = static_cast<std::uint32_t>(m.inputs);
    // Waveform members take two trailing out arguments, for time and data.
    std::uint32_t outs = m.returns == Returns::waveform ? 2 : 0;
    // The ErrorMsg out argument is accepted only on flagged members and only as exactly one extra
    // argument. For Timebase.TimebaseDelay (1 input), count 1 or 2 passes. Count 3 fails with
    // "takes 1 arguments, not 3."
    bool with_error_msg = m.error_msg && count == inputs + 1;
    if (count != inputs + outs && !with_error_msg)
      return com::report_error(com::DISP_E_BADPARAMCOUNT,
                               fmt::format("{} takes {} arguments, not {}.", path, inputs + outs, count));
    // Each argument after the inputs must be a reference because the server writes into it. This
    // check runs before logging, so rejected calls never appear in calls().
    for (std::uint32_t k = inputs; k < count; ++k)
      if (!args[k].is_ref())
        return com::report_error(com::DISP_E_TYPEMISMATCH,
                                 fmt::format("{}: argument {} is an out argument.", path, k + 1));
    // Logged before the failure lookup, so a call the test made fail still shows up in calls().
    // Inputs are stored through deref, so by-reference inputs are recorded by their targets.
    ServerCall call{path, {}};
    for (std::uint32_t k = 0; k < inputs; ++k) call.inputs.push_back(args[k].deref());
    state_->calls.push_back(std::move(call));
    // ErrorMsg receives the success text even when a scripted failure is returned next.
    if (with_error_msg) *args[inputs].ref_target() = com::Variant("0, Result correct. No problem found.");
    // A scripted failure takes precedence over any answer for the same path.
    if (auto f = state_->failures.find(path); f != state_->failures.end())
      return com::report_error(f->second, fmt::format("{} failed as the test asked.", path));
    // Without a result pointer nothing more is written, so a waveform member called this way does
    // not fill its out arguments.
    if (!result) return com::S_OK;
    // An object the test answered instead (nothing, for a server not connected).
    if (auto a = state_->answers.find(path); m.returns == Returns::object && a != state_->answers.end()) {
      *result = a->second;
      return com::S_OK;
    }
    switch (m.returns) {
      case Returns::object:
        *result = com::Variant(com::Ptr<com::IDispatch>(com::make<ScriptedObject>(state_, path)));
        return com::S_OK;
      case Returns::waveform:
        *args[inputs].ref_target() = com::Variant(state_->time);
        *args[inputs + 1].ref_target() = com::Variant(state_->data);
        return com::S_OK;
      default: break;
    }
    // Scalar answers are returned as given, without checking them against the member's Returns
    // kind.
    if (auto a = state_->answers.find(path); a != state_->answers.end()) {
      *result = a->second;
      return com::S_OK;
    }
    // Defaults are 0.0, int32 0, an empty string and false. A member returning nothing leaves the
    // result as the caller passed it.
    switch (m.returns) {
      case Returns::number: *result = com::Variant(0.0); break;
      case Returns::integer: *result = com::Variant(std::int32_t{0}); break;
      case Returns::text: *result = com::Variant(std::string()); break;
      case Returns::boolean: *result = com::Variant(false); break;
      default: break;
    }
    return com::S_OK;
  }

 private:
  std::shared_ptr<ScriptedServer::State> state_;
  std::string path_;
  std::vector<const MemberShape*> members_;
};

}  // namespace

// Exports the table's shape, with outs set to 2 for waveform members and 0 otherwise.
std::vector<ScriptedMember> scripted_members() {
  std::vector<ScriptedMember> out;
  for (const auto& m : kMembers)
    out.push_back({m.parent, m.name, m.inputs, m.returns == Returns::waveform ? 2 : 0, m.error_msg});
  return out;
}

// The root has the empty path, so its members are the rows with an empty parent, and it shares
// state_ with every child.
ScriptedServer::ScriptedServer()
    : state_(std::make_shared<State>()), root_(com::Ptr<com::IDispatch>(com::make<ScriptedObject>(state_, ""))) {}

com::Ptr<com::IDispatch> ScriptedServer::object() const { return root_; }

// Replaces any earlier answer for the path. A failure set for the same path still wins in Invoke.
void ScriptedServer::answer(const std::string& path, com::Variant value) { state_->answers[path] = std::move(value); }

void ScriptedServer::fail(const std::string& path, com::HRESULT hr) { state_->failures[path] = hr; }

// Every later waveform call returns these two arrays.
void ScriptedServer::set_waveform(com::SafeArray time, com::SafeArray data) {
  state_->time = std::move(time);
  state_->data = std::move(data);
}

const std::vector<ServerCall>& ScriptedServer::calls() const { return state_->calls; }

// In call order, with repeats kept.
std::vector<std::string> ScriptedServer::paths() const {
  std::vector<std::string> out;
  for (const auto& c : state_->calls) out.push_back(c.path);
  return out;
}

// Searches from the end, so it gives the inputs of the latest call to path. A path never called
// gives an empty vector, just as a call with no inputs does.
std::vector<com::Variant> ScriptedServer::inputs_of(const std::string& path) const {
  for (auto it = state_->calls.rbegin(); it != state_->calls.rend(); ++it)
    if (it->path == path) return it->inputs;
  return {};
}

bool ScriptedServer::called(const std::string& path) const {
  for (const auto& c : state_->calls)
    if (c.path == path) return true;
  return false;
}

// The heading fills row 0 and the values follow. "Time" with three values gives 4 cells, laid out
// with bounds {0, 4} and {0, 1}.
com::SafeArray waveform_column(const std::string& heading, const std::vector<double>& values) {
  std::vector<com::Variant> cells{com::Variant(heading)};
  for (double v : values) cells.emplace_back(v);
  auto rows = static_cast<std::uint32_t>(cells.size());
  return com::SafeArray::variants({{0, rows}, {0, 1}}, std::move(cells)).value();
}

// Scripts a three-sample capture: the model text, the axis units, the point count and matching
// time and channel columns.
void script_three_point_waveform(ScriptedServer& server) {
  server.answer("Utilities.InstrumentModel", com::Variant("47310"));
  server.answer("Utilities.WaveformXUnits", com::Variant("SECOND"));
  server.answer("Utilities.WaveformYUnits", com::Variant("VOLT"));
  // The count 3 agrees with the three value rows below each column heading.
  server.answer("GetAcquisitionPoints", com::Variant(3));
  server.set_waveform(waveform_column("Time", {1e-9, 2e-9, 3e-9}), waveform_column("Chan 1", {0.1, 0.2, 0.3}));
}

}  // namespace control::testing
