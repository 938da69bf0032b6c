#include "graphics/qt/LDisplayText.h"

#include "foundation/text/LString.h"
#include "foundation/text/LUtf.h"

QString LDisplayText(const char* text) {
    if (text == nullptr || *text == 0) return QString();
    // Most texts are well-formed and go as they are, without a copy.
    if (Utf8IsWellFormed(text)) return QString::fromUtf8(text);
    LString shown;
    LUtf8DecodeForDisplay(&shown, text);
    return QString::fromUtf8(shown.c_str(), static_cast<qsizetype>(shown.length));
}
