#pragma once
// The result convention shared by the waits of LWaitable, the network
// requests, the e-mail senders and the progress tasks: the work was done, the
// user (or the stop condition) cancelled it, or it failed (a time-out, a
// closed connection, an error).

inline constexpr int kResultDone = 0;
inline constexpr int kResultCancelled = 1;
inline constexpr int kResultFailed = 2;
