/*
 * Keeps one replaceable function pointer and forwards cursor numbers to it; while none is
 * installed, requests are dropped.
 */
#include "foundation/interaction/LProgressCursor.h"

namespace {

LProgressCursorShower theShower = nullptr;

}  // namespace

LProgressCursorShower LSetProgressCursorShower(LProgressCursorShower shower) {
    LProgressCursorShower previous = theShower;
    theShower = shower;
    return previous;
}

void LSetProgressCursorImage(int number) {
    if (theShower) theShower(number);
}
