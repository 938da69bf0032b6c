/*
 * Passes the style mask on to LNativeWindowWidget and adds nothing.
 */
#include "platform/cocoa/controls/LCocoaWindowImpl.h"

LCocoaWindowImpl::LCocoaWindowImpl(std::uint32_t styleMask) : LNativeWindowWidget(false, styleMask) {}
