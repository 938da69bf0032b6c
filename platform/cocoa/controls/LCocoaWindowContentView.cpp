#include "platform/cocoa/controls/LCocoaWindowContentView.h"

LCocoaWindowContentView::LCocoaWindowContentView(LWindow* window, QWidget* parent)
    : QWidget(parent), LViewTraits(this), window_(window) {}
