/*
 * Keeps a per-thread chain of nested watches, newest first; watches must end on their own thread,
 * in reverse order of creation.
 */
#include "foundation/files/LOutOfSpace.h"

namespace {

thread_local LOutOfSpaceWatch* currentWatch = nullptr;

}  // namespace

LOutOfSpaceWatch::LOutOfSpaceWatch() : outer_(currentWatch) { currentWatch = this; }

LOutOfSpaceWatch::~LOutOfSpaceWatch() { currentWatch = outer_; }

void LNoteWriteError(int error) {
    if (!LIsOutOfSpaceError(error)) return;
    for (LOutOfSpaceWatch* watch = currentWatch; watch != nullptr; watch = watch->outer_) watch->seen_ = true;
}
