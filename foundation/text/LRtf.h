#pragma once
// The RTF subset the rich edit view reads and writes.
//
// Written: font and colour tables, per paragraph \pard with \ql \qc \qr \qj,
// \fi, \sb, \sa, and per run \plain with \f, \fs, \b, \i, \ul, \strike, \cf,
// \cb; text as ASCII with \\ \{ \} escaped, \tab, \line and \uN (with "?" as
// the fallback character); \par between paragraphs.
//
// Read: the same, plus what word processors commonly save around it: \'hh in
// the document's code page (1252 by default, 65001 for UTF-8, \mac for Mac OS
// Roman), \ucN, \highlight and \chcbpat as the background, the other
// underline styles, \plain, \pard, named characters (\emdash, \bullet,
// \lquote, ...). Groups that start with \* and the known destinations that
// hold no text of the document (\info, \stylesheet, \pict, headers and
// footers, list tables, \fldinst, ...) are skipped whole; \bin data is
// skipped. Unknown control words are ignored.

#include <cstddef>
#include <string>

#include "foundation/text/LRichText.h"

// Groups nested deeper than this make the document unreadable.
inline constexpr int kLRtfMaxGroupDepth = 256;

// The document as RTF.
std::string LRtfWrite(const LRichDocument& document);

// Reads an RTF document (it must start with "{\rtf"); false, with the
// document left as it was, when it does not or nests too deeply. Runs without
// a font of their own take the default font (\deff); runs without \fs are 12
// points.
bool LRtfRead(const char* data, std::size_t size, LRichDocument* document);
