#pragma once
// How the program's texts become the toolkit's strings for display. Texts
// are UTF-8, but a name as an archive or the file system stores it may be
// in any encoding (a zip made on another system in its code page) or in
// none: such a text is read by LUtf8DecodeForDisplay, so every view shows a
// name the same readable way instead of replacement marks. What is shown is
// never a way back to the stored bytes: a view hands those back by the data
// its rows and items keep.

#include <QString>

QString LDisplayText(const char* text);
