/*
 * Breaks text into lines, trims it to a box and paints it; a separate function shortens a single
 * string with three dots. An LTextBlock does all its measuring in the constructor: paragraphs are
 * split, wrapped, cut to the box height and then trimmed to its width. Size, TopOffset and Draw
 * only read the stored lines, so they agree with each other. Trimming and eliding share one binary
 * search over prefix lengths.
 */
#include "graphics/qt/LTextLayout.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Sizes at or beyond this are "no bound" (callers pass FLT_MAX or 2^31).
constexpr qreal kUnbounded = 1e9;

QStringList Paragraphs(const QString& text) {
    QString unified = text;
    // The pair goes first: replacing a lone "\r" earlier would turn each "\r\n" into two breaks
    // and add a blank line.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QChar('\r'), QChar('\n'));
    unified.replace(QChar::LineSeparator, QChar('\n'));
    unified.replace(QChar::ParagraphSeparator, QChar('\n'));
    // Empty parts are kept, so blank lines survive and an empty text still gives one paragraph.
    return unified.split(QChar('\n'));
}

// Never cut between the two halves of a surrogate pair.
int SafeCut(const QString& text, int n) {
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate()) --n;
    return n;
}

// The longest prefix length n for which fits(n) holds (fits is monotone).
template <typename Fits>
int LongestFitting(const QString& text, Fits fits) {
    int low = 0, high = int(text.size());
    while (low < high) {
        // Rounded up so that the search ends: with low 3 and high 4 it tests 4, where rounding
        // down would test 3 for ever. Length 0 is never tested, so it is also the answer when
        // nothing fits.
        int middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return SafeCut(text, low);
}

}  // namespace

QString LElideText(const QFontMetricsF& metrics, const QString& text, qreal width, LElideMode mode) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString dots = QStringLiteral("...");
    if (mode == LElideMode::Tail) {
        const int n = LongestFitting(text, [&](int n) { return metrics.horizontalAdvance(text.left(n) + dots) <= width; });
        return text.left(n) + dots;
    }
    // Middle: keep as many characters as fit, the larger half at the start.
    const int kept = LongestFitting(text, [&](int n) {
        // Of 5 kept characters, 3 stand before the dots and 2 after.
        const int head = (n + 1) / 2;
        return metrics.horizontalAdvance(text.left(head) + dots + text.right(n - head)) <= width;
    });
    int head = SafeCut(text, (kept + 1) / 2);
    int tail = kept - head;
    // The tail must not begin with the second half of a pair, so that half is dropped.
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate()) --tail;
    return text.left(head) + dots + text.right(tail);
}

LTextBlock::LTextBlock(const QFont& font, const QString& text, const LDrawTextFormat& format, const QRectF& box)
    : font_(font), format_(format), box_(box) {
    QFontMetricsF metrics(font_);
    lineHeight_ = metrics.ascent() + metrics.descent() + std::max<qreal>(0, metrics.leading());
    ascent_ = metrics.ascent();
    bool positive = box.width() > 0 && box.height() > 0;
    // A box with an empty or negative side counts as unbounded both ways: no wrapping, trimming or
    // clipping.
    boundedWidth_ = positive && box.width() < kUnbounded;
    boundedHeight_ = positive && box.height() < kUnbounded;
    const qreal maxWidth = boundedWidth_ ? box.width() : 0;

    std::vector<Line> laidOut;
    for (const QString& paragraph : Paragraphs(text)) {
        // An empty paragraph is added directly so that it keeps its line height.
        if (!format.wrap || !boundedWidth_ || paragraph.isEmpty()) {
            laidOut.push_back({paragraph, metrics.horizontalAdvance(paragraph)});
            continue;
        }
        QTextLayout layout(paragraph, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(maxWidth);
            laidOut.push_back({paragraph.mid(line.textStart(), line.textLength()), line.naturalTextWidth()});
        }
        layout.endLayout();
    }

    // Lines below a bounded box are not laid out; the first one always is.
    std::size_t fitting = laidOut.size();
    // The 0.01 absorbs rounding: three lines of 16 still fit a box that comes out as 47.995 high.
    if (boundedHeight_)
        fitting = std::min(fitting, std::max<std::size_t>(1, std::size_t((box.height() + 0.01) / lineHeight_)));
    lines_.assign(laidOut.begin(), laidOut.begin() + std::ptrdiff_t(fitting));
    if (fitting < laidOut.size() && format.trim == 3) {
        // The last line shown ends the text with "...".
        QString rest;
        // Starts at the last visible line, so the hidden text can fill the room left on it before
        // the dots.
        for (std::size_t i = fitting - 1; i < laidOut.size(); ++i) rest += laidOut[i].text;
        lines_.back().text = Trim(rest, true);
        lines_.back().width = metrics.horizontalAdvance(lines_.back().text);
    }
    if (boundedWidth_ && format.trim >= 1 && format.trim <= 3) {
        for (Line& line : lines_) {
            // Unwrapped lines are the usual case here; with other trim values they keep their full
            // text and Draw clips them if the height is bounded too.
            if (line.width <= maxWidth) continue;
            line.text = Trim(line.text, false);
            line.width = metrics.horizontalAdvance(line.text);
        }
    }
}

QString LTextBlock::Trim(const QString& text, bool cutBefore) const {
    QFontMetricsF metrics(font_);
    const qreal width = box_.width();
    auto fits = [&](const QString& s) { return metrics.horizontalAdvance(s) <= width; };
    const QString dots = QStringLiteral("...");
    switch (format_.trim) {
        case 1:
            return text.left(LongestFitting(text, [&](int n) { return fits(text.left(n)); }));
        case 2: {
            int n = LongestFitting(text, [&](int n) { return fits(text.left(n)); });
            // Back to the start of the word that crosses the edge.
            while (n > 0 && n < text.size() && text.at(n).isLetterOrNumber() && text.at(n - 1).isLetterOrNumber()) --n;
            return text.left(n);
        }
        case 3: {
            // With cutBefore, text is known to be missing, so the dots are added even when this
            // part fits.
            if (!cutBefore && fits(text)) return text;
            int n = LongestFitting(text, [&](int n) { return fits(text.left(n) + dots); });
            while (n > 0 && text.at(n - 1).isSpace()) --n;
            return text.left(n) + dots;
        }
        default:
            return text;
    }
}

QSizeF LTextBlock::Size() const {
    qreal width = 0;
    for (const Line& line : lines_) width = std::max(width, line.width);
    return {width, lineHeight_ * qreal(lines_.size())};
}

qreal LTextBlock::TopOffset() const {
    if (!boundedHeight_) return 0;
    // Negative when the one line always kept is taller than the box; centring then lets it
    // overhang equally above and below.
    const qreal room = box_.height() - Size().height();
    if (format_.vertical == 1) return room * 0.5;
    if (format_.vertical == 2) return room;
    return 0;
}

void LTextBlock::Draw(QPainter* painter, const QColor& color, const QColor* outline, qreal outlineWidth) const {
    painter->save();
    painter->setFont(font_);
    painter->setPen(color);
    if (boundedWidth_ && boundedHeight_)
        painter->setClipRect(box_, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const QSizeF size = Size();
    const qreal top = box_.top() + TopOffset();
    // Without a width bound, lines are aligned within the widest of them.
    const qreal span = boundedWidth_ ? box_.width() : size.width();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        qreal x = box_.left();
        if (format_.horizontal == 1) x += (span - lines_[i].width) * 0.5;
        if (format_.horizontal == 2) x += span - lines_[i].width;
        // Text is placed by its baseline, hence the ascent: with line height 16 and ascent 12, the
        // second line sits 28 below the top.
        const QPointF origin(x, top + lineHeight_ * qreal(i) + ascent_);
        if (!outline) {
            painter->drawText(origin, lines_[i].text);
            continue;
        }
        // Filled and stroked glyph outlines.
        QPainterPath path;
        path.addText(origin, font_, lines_[i].text);
        painter->fillPath(path, color);
        // Stroked after the fill, so the inner half of the outline covers the glyph's edge.
        painter->strokePath(path, QPen(*outline, outlineWidth));
    }
    painter->restore();
}
