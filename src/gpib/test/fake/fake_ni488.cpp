// A bus library of one device that answers every read from a reply the test sets, and
// records how many bytes every ibrd delivered. Built twice: complete, and without TriggerList,
// so that the component's refusal of an incomplete library can be shown.
#include "fake_ni488.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCmpl = 0x0100, kEnd = 0x2000, kErr = 0x8000;
constexpr int kDevice = 16;

// Holds the bytes that reads are answered from; it is replaced by fake_ni488_set_reply and is
// never changed by a read.
std::string g_reply;
// Offset of the next unread byte of g_reply; both fake_ni488_set_reply and every ibwrt reset it to
// 0.
std::size_t g_sent = 0;
bool g_endless = false;
// One entry per ibrd, holding the bytes that call delivered; fake_ni488_reads hands these out.
std::vector<long> g_reads;

// Sets user_ibsta and user_ibcnt the way the real library reports a call, and returns sta so that
// a call can end with return done(...).
int done(int sta, int cnt = 0) {
  user_ibsta = sta;
  user_ibcnt = cnt;
  return sta;
}

}  // namespace

extern "C" {

int user_ibsta = 0;
int user_iberr = 0;
int user_ibcnt = 0;

void fake_ni488_set_reply(const char* data, long count) {
  // Copies exactly count bytes, so embedded zero bytes are kept; data must hold at least count
  // bytes.
  g_reply.assign(data, static_cast<std::size_t>(count));
  g_sent = 0;
  g_endless = false;
  g_reads.clear();
}

void fake_ni488_set_endless_reply() {
  // The reply is cleared first and the flag set after, because fake_ni488_set_reply itself turns
  // g_endless off.
  fake_ni488_set_reply("", 0);
  g_endless = true;
}

int fake_ni488_reads(long* counts, int limit) {
  // Copies at most limit counts but returns the full number recorded, so a caller can tell that
  // its array was too short.
  const int n = std::min(static_cast<int>(g_reads.size()), limit);
  std::copy_n(g_reads.begin(), n, counts);
  return static_cast<int>(g_reads.size());
}

int ibrd(int, void* buffer, long count) {
  if (g_endless) {
    g_reads.push_back(count);
    // The whole buffer is filled and the full count reported, without kEnd, so a reader can only
    // stop by its own byte limit.
    std::memset(buffer, 'x', static_cast<std::size_t>(count));
    return done(kCmpl, static_cast<int>(count));
  }
  // Delivers what is left, up to count. A 10-byte reply read 4 bytes at a time gives 4, 4 and 2,
  // with kEnd on the third read; a fourth read gives 0 bytes, again with kEnd.
  const std::size_t n = std::min(static_cast<std::size_t>(count), g_reply.size() - g_sent);
  g_reads.push_back(static_cast<long>(n));
  std::memcpy(buffer, g_reply.data() + g_sent, n);
  g_sent += n;
  return done(kCmpl | (g_sent == g_reply.size() ? kEnd : 0), static_cast<int>(n));
}

int ibdev(int, int, int, int, int, int) {
  done(kCmpl);
  return kDevice;
}
int ibfindA(const char*) {
  // Every lookup by name fails: -1 is returned with kErr and iberr 0.
  user_iberr = 0;
  done(kErr);
  return -1;
}
int ibwrt(int, const void*, long count) {
  // A write rewinds the reply and forgets the recorded reads, then reports all count bytes as
  // written.
  g_sent = 0;
  g_reads.clear();
  return done(kCmpl, static_cast<int>(count));
}
int ibask(int, int, int* value) {
  *value = 0;
  return done(kCmpl);
}
int ibclr(int) { return done(kCmpl); }
int ibonl(int, int) { return done(kCmpl); }
int ibrsp(int, char* status) {
  *status = 0;
  return done(kCmpl);
}
int ibtrg(int) { return done(kCmpl); }
int ibwait(int, int) { return done(kCmpl); }
int ibeos(int, int) { return done(kCmpl); }
int ibeot(int, int) { return done(kCmpl); }
int ibtmo(int, int) { return done(kCmpl); }
int ibconfig(int, int, int) { return done(kCmpl); }
int ibsic(int) { return done(kCmpl); }
int ibln(int, int, int, short* found) {
  *found = 0;
  return done(kCmpl);
}
int ibcmd(int, const void*, long count) { return done(kCmpl, static_cast<int>(count)); }
int iblines(int, short* lines) {
  *lines = 0;
  return done(kCmpl);
}
int ibloc(int) { return done(kCmpl); }
int ibsre(int, int) { return done(kCmpl); }
void FindLstn(int, const unsigned short*, unsigned short*, int) { done(kCmpl); }
void Receive(int, unsigned short, void*, long, int) { done(kCmpl); }
void PassControl(int, unsigned short) { done(kCmpl); }
void SendIFC(int) { done(kCmpl); }
void Trigger(int, unsigned short) { done(kCmpl); }
#ifndef FAKE_NI488_WITHOUT_TRIGGERLIST
// Left out of the build that defines FAKE_NI488_WITHOUT_TRIGGERLIST, so that library lacks this
// export.
void TriggerList(int, const unsigned short*) { done(kCmpl); }
#endif

}  // extern "C"
