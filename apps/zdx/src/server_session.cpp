/*
 * Implements ServerSession, which reaches the server only through member paths. Each path is
 * parsed by parse_member_path and walked by follow to the owning object. call_member or put_member
 * then acts on the final member. call, value and text build on one another, each adding a check on
 * what came back. Every path-walking call runs inside explained, so a timeout failure leaves with
 * a hint built from the timeouts connect recorded.
 */
#include "server_session.h"

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "com/module.h"
#include "io/io_ids.h"
#include "launch/failure.h"
#include "launch/launch.h"
#include "member_path.h"

namespace zdx {

namespace {

// How the GPIB component describes a timeout, whatever code the layers above report it with.
constexpr std::string_view kTimeoutLine = "Timeout occurred";

// Runs fn; a failure gets the session's explanation on its way out.
template <class F>
auto explained(const ServerSession& session, F&& fn) {
  // The Failure is caught by non-const reference so explain can add its hint, and the bare throw
  // rethrows that same object with the hint attached.
  try {
    return fn();
  } catch (launch::Failure& failure) {
    session.explain(failure);
    throw;
  }
}

}  // namespace

ServerSession::ServerSession(const Settings& settings, bool connect_now) {
  auto created = com::create<com::IDispatch>(launch::kServerProgID);
  if (!created) {
    auto failure = launch::Failure::from_error_info(created.hr());
    failure.add_context(fmt::format("Cannot create the automation server \"{}\".", launch::kServerProgID));
    throw failure;
  }
  server_ = std::move(*created);
  if (connect_now) connect(settings);
}

void ServerSession::connect(const Settings& settings) {
  put("Utilities.DetectDeviceErrors", com::Variant(settings.detect_device_errors));
  std::vector<com::Variant> arguments{com::Variant(settings.resource)};
  if (settings.io_prog_id) arguments.emplace_back(*settings.io_prog_id);
  call("Connect", std::move(arguments));
  if (settings.timeout_ms) {
    // The timeout is read back after it is set, so kept_timeout_ holds what the component actually
    // kept, which may differ from the request; explain reports both.
    requested_timeout_ = *settings.timeout_ms;
    put("Utilities.Timeout", com::Variant(requested_timeout_));
    auto kept = value("Utilities.Timeout").to_i4();
    // A read-back that is not a number leaves 0, which explain treats like no timeout set.
    kept_timeout_ = kept ? *kept : 0;
  }
}

com::Ptr<com::IDispatch> ServerSession::object(std::string_view path) const {
  if (path.empty()) return server_;
  auto steps = parse_member_path(path);
  return explained(*this, [&] { return follow(server_, steps); });
}

CallResult ServerSession::call(std::string_view path, std::vector<com::Variant> arguments) const {
  auto steps = parse_member_path(path);
  // The last step names the member. Its own parenthesised arguments come first, then the caller's:
  // call("Channels.Item(2)", {x}) passes 2, then x.
  auto last = std::move(steps.back());
  steps.pop_back();
  auto given = argument_values(last.arguments);
  for (auto& a : arguments) given.push_back(std::move(a));
  return explained(*this, [&] { return call_member(follow(server_, steps).get(), last.name, std::move(given)); });
}

com::Variant ServerSession::value(std::string_view path, std::vector<com::Variant> arguments) const {
  auto result = call(path, std::move(arguments));
  if (!result.result)
    throw launch::Failure(com::E_UNEXPECTED, {fmt::format("The server returned no value for {}.", path)});
  return std::move(result.result->value);
}

std::string ServerSession::text(std::string_view path, std::vector<com::Variant> arguments) const {
  auto v = value(path, std::move(arguments));
  auto text = v.to_text();
  if (!text) throw launch::Failure(text.hr(), {fmt::format("The server returned a {} that is not text.", path)});
  return *text;
}

void ServerSession::put(std::string_view path, com::Variant value) const {
  auto steps = parse_member_path(path);
  auto last = std::move(steps.back());
  steps.pop_back();
  explained(*this, [&] {
    put_member(follow(server_, steps).get(), last.name, argument_values(last.arguments), std::move(value));
  });
}

// The bus keeps a timeout only in steps: the one it used is what the user needs to know.
void ServerSession::explain(launch::Failure& failure) const {
  // A reading reports its timeout as a failed measurement: the bus's line tells it.
  const bool timed_out = failure.hr() == io::kErrTimeout || failure.mentions(kTimeoutLine);
  // Only timeouts get a hint, and a hint already set is kept.
  if (!timed_out || failure.hint()) return;
  // With no kept timeout (none given, or 0 read back) the hint is the general one.
  if (kept_timeout_ <= 0) {
    failure.set_hint(
        "the instrument did not answer in time; check that it is on and at the address given (-r); once connected, "
        "--timeout sets the I/O timeout, --timeout 0 waits for ever.");
    return;
  }
  std::string used = fmt::format("the I/O timeout was {} ms", kept_timeout_);
  // A requested 1500 ms kept as 3000 ms reads "the I/O timeout was 3000 ms (1500 ms rounded up
  // …)"; equal values give no parenthesis.
  if (kept_timeout_ != requested_timeout_)
    used += fmt::format(" ({} ms rounded up to the next step of the bus timeout table)", requested_timeout_);
  failure.set_hint(used + "; a longer --timeout gives the instrument more time, --timeout 0 waits for ever.");
}

}  // namespace zdx
