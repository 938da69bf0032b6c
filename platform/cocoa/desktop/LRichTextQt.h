#pragma once
// Between the rich-text model (foundation/text/LRichText.h) and Qt text
// documents. Sizes: 1 point = 1 pixel; character sizes are whole pixels in a
// document. Platform code only.

#include "foundation/text/LRichText.h"

class QFont;
class QTextCharFormat;
class QTextDocument;

// Replaces the document's contents with the text. A run without a family
// takes the base font's family.
void LRichTextToDocument(const LRichDocument& text, QTextDocument* document, const QFont& base);
// The document's text; a format without a family or size takes the base
// font's.
LRichDocument LRichTextFromDocument(const QTextDocument& document, const QFont& base);

QTextCharFormat LRichCharFormat(const LRichCharStyle& style, const QFont& base);
LRichCharStyle LRichStyleOf(const QTextCharFormat& format, const QFont& base);
