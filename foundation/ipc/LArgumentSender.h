#pragma once
// The later start's side of the single-instance socket: hands the program's
// arguments to the instance that already runs, which then opens them.
//
// The arguments (the program's own, without a desktop launcher's "-psn"
// argument: LProgramArguments) are sent as one argument record. A relative
// document path is made absolute against this process's working folder
// first, since the running instance has another one. Only what the running
// instance takes (LParseInstanceRequest) is sent: options are refused here.
// Command words are never handed over either; since a word cannot be told
// from a relative file name here, the caller runs them itself and does not
// call this. Sending waits for the socket to take more in slices of 200 ms,
// 50 seconds at most in all, and never raises SIGPIPE.

#include <string>
#include <vector>

enum class LHandOffResult {
    Sent,        // the running instance has the whole record
    NoInstance,  // nobody of this user listens on the channel
    Refused,     // the arguments cannot be handed over (an option, too many, too long); *problem says why
    Failed,      // the connection broke or the time ran out
};

LHandOffResult LSendArgumentsToRunningInstance(const char* channel, const std::vector<std::string>& arguments,
                                               std::string* problem);

// The same on a connected socket (IpcConnect), which is closed at the end.
LHandOffResult LSendArgumentRecord(int descriptor, const std::vector<std::string>& arguments, std::string* problem);
