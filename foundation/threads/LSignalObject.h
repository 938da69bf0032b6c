#pragma once
// LSignalObject: a pipe used as a wake-up or stop signal.
//
// Signalling writes the byte 1 to the write end; the signal is "set" while the
// read end is readable, so a thread can wait on it together with other
// descriptors in one poll. Waiting never consumes the byte: a set signal stays
// set until Reset. Both ends are non-blocking and close-on-exec. When the pipe
// cannot be made both descriptors stay -1: waits then see only their other
// descriptors, and Signal does nothing.
//
// Not copyable: a copy would close the owner's pipe when it goes away, so
// signals are passed by reference.

class LSignalObject {
public:
    int filedes[2] = {-1, -1};  // read end, write end

    LSignalObject();
    ~LSignalObject();
    LSignalObject(const LSignalObject&) = delete;
    LSignalObject& operator=(const LSignalObject&) = delete;

    int ReadFd() const { return filedes[0]; }
    // Writes the byte 1; safe from any thread and from a signal handler.
    void Signal() const;
    // True while the read end is readable (checked without waiting).
    bool IsSet() const;
    // Empties the pipe: the signal is clear afterwards.
    void Reset();
};
