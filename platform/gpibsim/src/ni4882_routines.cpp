// The 488.2 routines that the Linux library builds from its traditional calls: addressing
// sequences, multi-device clear, remote and local, sending and receiving, serial polls
// and self tests. Each step publishes its status as the traditional call does; a routine
// ends with the status of its last step, or of the step that failed.
#include <gpibsim/ni488.h>

#include "status_variables.h"

#include <gpibsim/bus.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using gpibsim::publish;
using gpibsim::Status;
using gpibsim::thread_status;
using Bytes = std::vector<unsigned char>;

// A list that never reaches NOADDR is refused rather than read past its end for ever.
constexpr std::size_t kMaxAddressList = 31 * 31 + 1;

bool failed() { return (thread_status().sta & ERR) != 0; }
void refuse(int error) { publish({ERR | CMPL, error, 0}); }

bool valid(Addr4882_t address) {
  unsigned sad = GetSAD(address);
  return GetPAD(address) <= 30 && (sad == 0 || (sad >= 0x60 && sad <= 0x7e));
}

// The addresses before NOADDR; nothing (and EARG published) for a bad or endless list.
std::optional<std::vector<Addr4882_t>> addresses(const Addr4882_t* list) {
  std::vector<Addr4882_t> found;
  if (!list) return refuse(EARG), std::nullopt;
  for (std::size_t i = 0; list[i] != NOADDR; ++i) {
    if (i + 1 == kMaxAddressList || !valid(list[i])) return refuse(EARG), std::nullopt;
    found.push_back(list[i]);
  }
  return found;
}

void append_address(Bytes& bytes, Addr4882_t address, unsigned char kind) {
  bytes.push_back(static_cast<unsigned char>(kind | GetPAD(address)));
  if (GetSAD(address)) bytes.push_back(static_cast<unsigned char>(GetSAD(address)));
}

bool command(int board, const Bytes& bytes) {
  ibcmd(board, bytes.data(), static_cast<long>(bytes.size()));
  return !failed();
}

std::optional<unsigned> own_pad(int board) {
  int pad = 0;
  if (ibask(board, IbcPAD, &pad) & ERR) return std::nullopt;
  return static_cast<unsigned>(pad);
}

// Unlisten, the board as talker, the listed devices as listeners.
bool send_setup(int board, const std::vector<Addr4882_t>& listeners) {
  if (listeners.empty()) return refuse(EARG), false;
  auto pad = own_pad(board);
  if (!pad) return false;
  Bytes bytes{UNL, MTA(*pad)};
  for (Addr4882_t address : listeners) append_address(bytes, address, LAD);
  return command(board, bytes);
}

// Unlisten, the listed devices as listeners, then `then` (a command they all obey).
bool address_listeners(int board, const std::vector<Addr4882_t>& listeners, std::optional<unsigned char> then) {
  Bytes bytes{UNL};
  for (Addr4882_t address : listeners) append_address(bytes, address, LAD);
  if (then) bytes.push_back(*then);
  return command(board, bytes);
}

// The board writes to whoever listens, with EOI as `eot_mode` asks; the board's own EOT
// setting is put back afterwards.
void send_data(int board, const void* buffer, long count, int eot_mode) {
  if (eot_mode != NULLend && eot_mode != DABend && eot_mode != NLend) return refuse(EARG);
  if (count < 0 || (!buffer && count > 0)) return refuse(EARG);
  int eot = 0;
  if (ibask(board, IbcEOT, &eot) & ERR) return;
  if (ibeot(board, eot_mode != NULLend) & ERR) return;
  std::string data(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
  if (eot_mode == NLend) data.push_back('\n');
  ibwrt(board, data.data(), static_cast<long>(data.size()));
  Status sent = thread_status();
  ibeot(board, eot);
  publish(sent);
}

// Serial poll of one address through the board; false with the failing step's status.
bool poll(int board, Addr4882_t address, short* result) {
  auto pad = own_pad(board);
  if (!pad) return false;
  Bytes setup{UNL, MLA(*pad)};
  append_address(setup, address, TAD);
  setup.push_back(SPE);
  if (!command(board, setup)) return false;
  char byte = 0;
  ibrd(board, &byte, 1);
  Status polled = thread_status();
  polled.sta &= ~END;  // the status byte is no message: no END to report
  command(board, Bytes{SPD, UNT});
  publish(polled);
  if (polled.sta & ERR) return false;
  *result = static_cast<unsigned char>(byte);
  return true;
}

// Ends a routine over a list: the status of its last step with `count` in ibcnt (and no
// END: the routine hands no message to the caller).
void finish(long count, int error = -1) {
  Status status = thread_status();
  status.sta &= ~END;
  if (error >= 0) status = {ERR | CMPL, error, 0};
  status.cnt = count;
  publish(status);
}

}  // namespace

void AllSPoll(int board, const Addr4882_t address_list[], short result_list[]) {
  auto list = addresses(address_list);
  if (!list) return;
  if (!result_list) return refuse(EARG);
  for (std::size_t i = 0; i < list->size(); ++i)
    if (!poll(board, (*list)[i], &result_list[i])) return finish(static_cast<long>(i), thread_status().err);
  finish(static_cast<long>(list->size()));
}
void AllSpoll(int board, const Addr4882_t address_list[], short result_list[]) {
  AllSPoll(board, address_list, result_list);
}

void DevClear(int board, Addr4882_t address) {
  const Addr4882_t list[] = {address, NOADDR};
  DevClearList(board, address == NOADDR ? list + 1 : list);
}

void DevClearList(int board, const Addr4882_t address_list[]) {
  auto list = addresses(address_list);
  if (!list) return;
  if (list->empty()) return (void)command(board, Bytes{DCL});
  address_listeners(board, *list, SDC);
}

void EnableLocal(int board, const Addr4882_t address_list[]) {
  auto list = addresses(address_list);
  if (!list) return;
  if (list->empty()) return (void)ibsre(board, 0);
  address_listeners(board, *list, GTL);
}

void EnableRemote(int board, const Addr4882_t address_list[]) {
  auto list = addresses(address_list);
  if (!list) return;
  if (ibsre(board, 1) & ERR) return;
  if (!list->empty()) address_listeners(board, *list, std::nullopt);
}

void FindRQS(int board, const Addr4882_t address_list[], short* result) {
  auto list = addresses(address_list);
  if (!list) return;
  if (!result) return refuse(EARG);
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (!poll(board, (*list)[i], result)) return finish(static_cast<long>(i), thread_status().err);
    if (*result & IbStbRQS) return finish(static_cast<long>(i));
  }
  finish(static_cast<long>(list->size()), ETAB);  // nobody asked for service
}

void RcvRespMsg(int board, void* buffer, long count, int termination) {
  if (termination != STOPend && (termination < 0 || termination > 0xFF)) return refuse(EARG);
  if (ibeos(board, termination == STOPend ? 0 : (REOS | BIN | termination)) & ERR) return;
  int previous = ThreadIberr();
  ibrd(board, buffer, count);
  Status received = thread_status();
  ibeos(board, previous);
  publish(received);
}

void ReadStatusByte(int board, Addr4882_t address, short* result) {
  if (!result || !valid(address)) return refuse(EARG);
  poll(board, address, result);
}

void ReceiveSetup(int board, Addr4882_t address) {
  if (!valid(address)) return refuse(EARG);
  auto pad = own_pad(board);
  if (!pad) return;
  Bytes bytes{UNL, MLA(*pad)};
  append_address(bytes, address, TAD);
  command(board, bytes);
}

void ResetSys(int board, const Addr4882_t address_list[]) {
  auto list = addresses(address_list);
  if (!list) return;
  SendIFC(board);
  if (failed() || (ibsre(board, 1) & ERR) || !command(board, Bytes{DCL})) return;
  for (Addr4882_t address : *list) {
    Send(board, address, "*RST", 4, NLend);
    if (failed()) return;
  }
}

void Send(int board, Addr4882_t address, const void* buffer, long count, int eot_mode) {
  const Addr4882_t list[] = {address, NOADDR};
  SendList(board, list, buffer, count, eot_mode);
}

void SendCmds(int board, const void* commands, long count) { ibcmd(board, commands, count); }

void SendDataBytes(int board, const void* buffer, long count, int eot_mode) {
  send_data(board, buffer, count, eot_mode);
}

void SendLLO(int board) { command(board, Bytes{LLO}); }

void SendList(int board, const Addr4882_t address_list[], const void* buffer, long count, int eot_mode) {
  auto list = addresses(address_list);
  if (!list || !send_setup(board, *list)) return;
  send_data(board, buffer, count, eot_mode);
}

void SendSetup(int board, const Addr4882_t address_list[]) {
  auto list = addresses(address_list);
  if (list) send_setup(board, *list);
}

void SetRWLS(int board, const Addr4882_t address_list[]) {
  EnableRemote(board, address_list);
  if (!failed()) command(board, Bytes{LLO});
}

void TestSRQ(int board, short* result) {
  if (!result) return refuse(EARG);
  *result = (ibwait(board, 0) & SRQI) ? 1 : 0;
}

// Each device runs its self test ("*TST?"); ibcnt counts the devices that failed it.
void TestSys(int board, const Addr4882_t address_list[], short result_list[]) {
  auto list = addresses(address_list);
  if (!list) return;
  if (!result_list) return refuse(EARG);
  long failures = 0;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Send(board, (*list)[i], "*TST?", 5, NLend);
    if (failed()) return;
    char reply[64] = {};
    Receive(board, (*list)[i], reply, sizeof reply - 1, STOPend);
    if (failed()) return;
    result_list[i] = static_cast<short>(std::atoi(reply));
    if (result_list[i] != 0) ++failures;
  }
  finish(failures);
}

void WaitSRQ(int board, short* result) {
  if (!result) return refuse(EARG);
  *result = (ibwait(board, SRQI | TIMO) & SRQI) ? 1 : 0;
}
