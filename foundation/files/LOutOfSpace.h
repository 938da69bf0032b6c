#pragma once
// A write the disk had no room for: full (ENOSPC) or over the user's quota
// (EDQUOT). Freeing space, or another place, may let it through.

#include <cerrno>

inline bool LIsOutOfSpaceError(int error) { return error == ENOSPC || error == EDQUOT; }

// Whether the writes of a piece of work ran out of room, where the work
// passes through many layers that answer only success or failure (adding to
// an archive, converting, splitting). While a watch lives, the shared write
// helpers of its thread (LWriteAll, LCopyFileRange, the replacement file)
// note every failure here; a watch made inside another one tells the outer
// one too. Watches are per thread: make one in the task body that writes.
class LOutOfSpaceWatch {
public:
    LOutOfSpaceWatch();
    ~LOutOfSpaceWatch();
    LOutOfSpaceWatch(const LOutOfSpaceWatch&) = delete;
    LOutOfSpaceWatch& operator=(const LOutOfSpaceWatch&) = delete;

    // A write failed for lack of room since the watch was made.
    bool Seen() const { return seen_; }

private:
    friend void LNoteWriteError(int error);
    LOutOfSpaceWatch* outer_;
    bool seen_ = false;
};

// A write (or the making of a file) failed with this errno: the thread's
// watches learn of it when it is one of lack of room.
void LNoteWriteError(int error);
