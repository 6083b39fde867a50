// The test hooks of the fake bus library (see fake_ni488.cpp).
#pragma once

extern "C" {
[[gnu::visibility("default")]] extern int user_ibsta;
[[gnu::visibility("default")]] extern int user_iberr;
[[gnu::visibility("default")]] extern int user_ibcnt;
// The bytes every following read is answered from; forgets the recorded reads. Every write
// starts the reply over (and forgets the recorded reads), as a query asked again would.
[[gnu::visibility("default")]] void fake_ni488_set_reply(const char* data, long count);
// Every following read fills its buffer and never ends the reply.
[[gnu::visibility("default")]] void fake_ni488_set_endless_reply();
// Copies up to limit recorded ibrd byte counts and returns how many there were.
[[gnu::visibility("default")]] int fake_ni488_reads(long* counts, int limit);
}
