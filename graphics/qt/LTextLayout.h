#pragma once
// Lays out one text in a box and draws it: horizontal and vertical
// alignment, wrapping at words, and the shortening of a line that does not
// fit (cut at a character, cut at a word, or ending in the ASCII "...").
// Lines are stacked by the font's unrounded line spacing. A box without a
// positive width and height (or as wide as FLT_MAX) is unbounded.

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <vector>

#include "graphics/LGuiFont.h"

// A line shortened with the ASCII "..." to fit the width: the end cut
// (Tail) or the middle (Middle). A line that fits is unchanged;
// a surrogate pair is never split.
enum class LElideMode { Tail, Middle };
QString LElideText(const QFontMetricsF& metrics, const QString& text, qreal width, LElideMode mode);

class LTextBlock {
public:
    LTextBlock(const QFont& font, const QString& text, const LDrawTextFormat& format, const QRectF& box);

    // The used size: the widest line and the height of the lines laid out.
    QSizeF Size() const;
    // Draws the lines in the colour, clipped to a bounded box; with an
    // outline colour the glyphs are also stroked at the width.
    void Draw(QPainter* painter, const QColor& color, const QColor* outline = nullptr, qreal outlineWidth = 0) const;
    // Where the first line's top lies below the box's top (vertical alignment).
    qreal TopOffset() const;
    // The lines laid out, as drawn (shortened where they did not fit).
    int LineCount() const { return int(lines_.size()); }
    QString LineText(int index) const { return lines_.at(std::size_t(index)).text; }

private:
    struct Line {
        QString text;
        qreal width;
    };
    // `text` shortened to `width` by the trim mode.
    QString Trim(const QString& text, bool cutBefore) const;

    QFont font_;
    LDrawTextFormat format_;
    QRectF box_;
    bool boundedWidth_;
    bool boundedHeight_;
    qreal lineHeight_;
    qreal ascent_;
    std::vector<Line> lines_;
};
