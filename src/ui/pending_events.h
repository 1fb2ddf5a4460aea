// Whether the event loop has anything to do, asked once per row by the long
// loops. A pump with nothing pending still costs a full pass of the event
// loop (about a microsecond: every event source is prepared, polled and
// checked), 650 times per operation, again for the painting and again for
// the statistics. Everything that gives the loop work wakes it through one
// file descriptor (an input event read by the platform's reader thread, an
// event posted from any thread, this thread included), and the next timer is
// known after each pass; so between two passes the check is one poll of
// those descriptors and one read of the clock. The poll is a system call,
// and at 650 rows of two microseconds it was a third of an operation's
// time: it is asked at most once every kPollEveryNs, so something arriving
// by a descriptor (input, a posted event) waits at most that long, a
// twentieth of a millisecond, against the sixteen of a display frame. A
// timer that falls due is seen by the clock alone, at the first row after.
//
// Where the event loop is not the GLib one this is built on, or GLib's entry
// points are not found, every check answers yes and every row pumps: slower,
// never late.
#pragma once

#include <cstdint>

#include <poll.h>

class PendingEvents {
 public:
  PendingEvents();

  // True when a pass of the event loop has something to handle, or may have.
  bool Pending();
  // Call after each pass of the event loop: reads its descriptors and the
  // time to its next timer again.
  void AfterPass();

  // Something that arrives by a descriptor is seen within this time.
  static constexpr int64_t kPollEveryNs = 50'000;

 private:
  static constexpr int kMaxFds = 16;
  // A timer is never kept waiting longer than this, whatever the loop said.
  static constexpr int64_t kLongestQuietNs = 2'000'000;

  bool usable_ = false;
  void* context_ = nullptr;
  pollfd fds_[kMaxFds] = {};
  int fdCount_ = 0;
  int64_t deadlineNs_ = 0;
  int64_t nextPollNs_ = 0;
};
