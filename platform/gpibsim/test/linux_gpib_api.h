// Every name a client of the Linux GPIB library binds in libgpib.so.0 (entry points and
// status variables), and the names this library exports beyond it. One list for the
// export check against the built library and for the client that binds it by name.
#pragma once

#include <array>
#include <string_view>

namespace gpibsim::test {

enum class Symbol { function, variable };

struct ApiName {
  std::string_view name;
  Symbol kind;
};

constexpr Symbol F = Symbol::function;
constexpr Symbol V = Symbol::variable;

inline constexpr std::array kLinuxGpibApi{
    ApiName{"ibsta", V}, ApiName{"iberr", V}, ApiName{"ibcnt", V}, ApiName{"ibcntl", V},
    ApiName{"ThreadIbsta", F}, ApiName{"ThreadIberr", F}, ApiName{"ThreadIbcnt", F}, ApiName{"ThreadIbcntl", F},
    ApiName{"AsyncIbsta", F}, ApiName{"AsyncIberr", F}, ApiName{"AsyncIbcnt", F}, ApiName{"AsyncIbcntl", F},
    ApiName{"ibask", F}, ApiName{"ibbna", F}, ApiName{"ibcac", F}, ApiName{"ibclr", F},
    ApiName{"ibcmd", F}, ApiName{"ibcmda", F}, ApiName{"ibconfig", F}, ApiName{"ibdev", F},
    ApiName{"ibdma", F}, ApiName{"ibeos", F}, ApiName{"ibeot", F}, ApiName{"ibevent", F},
    ApiName{"ibfind", F}, ApiName{"ibgts", F}, ApiName{"ibist", F}, ApiName{"iblines", F},
    ApiName{"ibln", F}, ApiName{"ibloc", F}, ApiName{"ibonl", F}, ApiName{"ibpad", F},
    ApiName{"ibpct", F}, ApiName{"ibppc", F}, ApiName{"ibrd", F}, ApiName{"ibrda", F},
    ApiName{"ibrdf", F}, ApiName{"ibrpp", F}, ApiName{"ibrsc", F}, ApiName{"ibrsp", F},
    ApiName{"ibrsv", F}, ApiName{"ibrsv2", F}, ApiName{"ibsad", F}, ApiName{"ibsic", F},
    ApiName{"ibspb", F}, ApiName{"ibsre", F}, ApiName{"ibstop", F}, ApiName{"ibtmo", F},
    ApiName{"ibtrg", F}, ApiName{"ibvers", F}, ApiName{"ibwait", F}, ApiName{"ibwrt", F},
    ApiName{"ibwrta", F}, ApiName{"ibwrtf", F}, ApiName{"gpib_error_string", F},
    ApiName{"AllSPoll", F}, ApiName{"AllSpoll", F}, ApiName{"DevClear", F}, ApiName{"DevClearList", F},
    ApiName{"EnableLocal", F}, ApiName{"EnableRemote", F}, ApiName{"FindLstn", F}, ApiName{"FindRQS", F},
    ApiName{"PassControl", F}, ApiName{"PPoll", F}, ApiName{"PPollConfig", F}, ApiName{"PPollUnconfig", F},
    ApiName{"RcvRespMsg", F}, ApiName{"ReadStatusByte", F}, ApiName{"Receive", F}, ApiName{"ReceiveSetup", F},
    ApiName{"ResetSys", F}, ApiName{"Send", F}, ApiName{"SendCmds", F}, ApiName{"SendDataBytes", F},
    ApiName{"SendIFC", F}, ApiName{"SendLLO", F}, ApiName{"SendList", F}, ApiName{"SendSetup", F},
    ApiName{"SetRWLS", F}, ApiName{"TestSRQ", F}, ApiName{"TestSys", F}, ApiName{"Trigger", F},
    ApiName{"TriggerList", F}, ApiName{"WaitSRQ", F},
};

// The Windows library's names of the status variables and of ibfind, and the simulation's
// own hooks.
inline constexpr std::array kOwnExports{
    ApiName{"user_ibsta", V}, ApiName{"user_iberr", V}, ApiName{"user_ibcnt", V}, ApiName{"user_ibcntl", V},
    ApiName{"ibfindA", F}, ApiName{"gpibsim_reload", F}, ApiName{"gpibsim_config_error", F},
    ApiName{"gpibsim_serve_start", F}, ApiName{"gpibsim_serve_error", F}, ApiName{"gpibsim_serve_listing", F},
    ApiName{"gpibsim_serve_stop", F},
};

}  // namespace gpibsim::test
