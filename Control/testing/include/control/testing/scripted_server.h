// A scripted automation server for tests of the office side: an object tree with the
// members the transfer calls (by name, with their number of inputs and whether they take
// the ErrorMsg out argument), answering scripted values by member path. Every call is
// recorded with its inputs; a call with the wrong number of arguments, or an ErrorMsg that
// is not a reference, fails as late binding fails.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace control::testing {

// One member the scripted tree answers: the path of its object, its name, the inputs it
// takes, the out arguments that follow them (the waveform's two tables), and whether the
// optional ErrorMsg out argument follows.
struct ScriptedMember {
  std::string_view parent;
  std::string_view name;
  int inputs;
  int outs;
  bool error_msg;
};
std::vector<ScriptedMember> scripted_members();

struct ServerCall {
  std::string path;  // "Measure.Time.RiseTime", "Channels.Item.ChannelScale"
  std::vector<com::Variant> inputs;  // without ErrorMsg
};

class ScriptedServer {
 public:
  ScriptedServer();

  // The top-level object, as a client holds it.
  com::Ptr<com::IDispatch> object() const;

  // Every later call of the member returns value (unscripted ones return 0, "" or nothing);
  // an object member answered so hands back value instead of its object (Variant() is nothing).
  void answer(const std::string& path, com::Variant value);
  // Every later call of the member fails with hr and a description naming it.
  void fail(const std::string& path, com::HRESULT hr);
  // What GetWaveformData hands back.
  void set_waveform(com::SafeArray time, com::SafeArray data);

  const std::vector<ServerCall>& calls() const;
  // The paths of the calls, in order.
  std::vector<std::string> paths() const;
  // The inputs of the last call of path; empty when it was not called.
  std::vector<com::Variant> inputs_of(const std::string& path) const;
  bool called(const std::string& path) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  com::Ptr<com::IDispatch> root_;
};

// A waveform as the server returns it: two tables of one column, the heading first.
com::SafeArray waveform_column(const std::string& heading, const std::vector<double>& values);

// What the transfer tests start from: a 47310 whose waveform (units VOLT over SECOND) holds the
// three points 1, 2 and 3 ns of "Time" against 0.1, 0.2 and 0.3 of "Chan 1".
void script_three_point_waveform(ScriptedServer& server);

}  // namespace control::testing
