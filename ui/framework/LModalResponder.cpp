/*
 * Keeps one shared responder pointer without owning it; installing hands back the previous one for
 * later restoring.
 */
#include "ui/framework/LModalResponder.h"

namespace {

LModalResponder* theResponder = nullptr;

}  // namespace

LModalResponder* LSetModalResponder(LModalResponder* responder) {
    LModalResponder* previous = theResponder;
    theResponder = responder;
    return previous;
}

LModalResponder* LGetModalResponder() { return theResponder; }
