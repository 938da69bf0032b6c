#pragma once
// The archive a start names, read while the window is being built. A start
// for one archive lists it on a worker from the first moment and builds its
// folder records there as well; the window's open of that file takes what the
// worker read instead of reading the file again.
//
// Only a clean listing by the program's own zip engine is taken. Anything
// else (a failure, a password to ask for, another kind of archive, the file
// changed since it was read, another file opened first) is dropped, and the
// open reads the file as it always does: every question and message the user
// sees stays the same. Main thread.

#include <functional>
#include <memory>
#include <vector>

#include "app/headless/LFolderRecords.h"
#include "archive/LArchiveBase.h"

// What the window's open takes over.
struct QXEarlyOpen {
    enum class State { None, Cancelled, Listed };
    State state = State::None;
    std::unique_ptr<LArchiveBase> archive;  // read, its items listed (Listed)
    QXFolderRecords records;                // built from its items (Listed)
    QXFolderTotals totals;
    // The records below the root still being filled, for a big listing
    // (Listed; see QXFolderRecordsRest): stopped first when dropped.
    std::unique_ptr<QXFolderRecordsRest> rest;
};

// Starts reading the archive at the path (absolute) on a worker; a listing
// started before is dropped.
void QXStartEarlyListing(const char* path);

// Starts reading when the program's arguments name one document alone, as a
// start from the desktop or a command line "tessary some.zip" does.
void QXStartEarlyListingForArguments();

// The window's open of the path (absolute): the early listing when one was
// started for this very file and read it cleanly. When the worker is not done
// yet, beforeWaiting runs first (the window paints its first frame meanwhile),
// then the worker is given a tenth of a second to end; a longer wait shows in
// the progress window "Reading Contents ..." over the view, whose Cancel ends
// the worker (state Cancelled). Only the first open after a start can take
// it: every later call answers None.
QXEarlyOpen QXTakeEarlyListing(const char* path, void* ownerView, const std::function<void()>& beforeWaiting = {});

// Ends the worker (waiting for it to stop) and frees what it read.
void QXDropEarlyListing();

// Whether an early listing is waiting to be taken (for tests).
bool QXEarlyListingPending();

// While held, workers wait before they read until let go or cancelled; how
// many workers have ended (for tests).
void QXHoldEarlyListings(bool hold);
int QXEarlyListingsEnded();
