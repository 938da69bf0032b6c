// The text engine of LDrawTextEdit: runs, measuring, line layout, offsets and
// points, selection rectangles and the drawing of laid-out runs.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "graphics/LMeasureContext.h"
#include "ui/drawn/LDrawPainting.h"
#include "ui/drawn/LDrawTextEdit.h"

namespace {

// Float neighbours from 2 upwards lie further apart than FLT_EPSILON, so at such widths a layout
// is reused only for exactly the same value.
constexpr float kWidthEpsilon = FLT_EPSILON;
// Runs longer than this are measured every time rather than remembered.
constexpr std::size_t kCachedRunBytes = 64;
// At this many entries the whole cache is emptied at once; no record is kept of which widths were
// used last.
constexpr std::size_t kCacheLimit = 65536;

// A new line has no boxes and no height: top and bottom coincide until a run is added.
LTextLine NewLine(std::uint64_t start, float x0, float top) {
    LTextLine line;
    line.start = start;
    line.left = line.right = x0;
    line.top = line.bottom = top;
    return line;
}

// Moves a kept line to its place after an edit. Left and right stay, since its text and its width
// are unchanged. The sums are signed because delta is negative when the text shrank: start 50 with
// delta -3 becomes 47.
void ShiftLine(LTextLine& line, std::int64_t delta, float dy) {
    line.start = std::uint64_t(std::int64_t(line.start) + delta);
    line.top += dy;
    line.bottom += dy;
    for (LTextBox& box : line.boxes) {
        box.offset = std::uint64_t(std::int64_t(box.offset) + delta);
        box.top += dy;
        box.bottom += dy;
    }
}

}  // namespace

// --- Measuring -----------------------------------------------------------------------

LMeasureContext& LDrawTextEdit::Measurer() {
    // Created on first use from the font of that moment, then reused until ForgetMeasures deletes
    // it.
    if (!measurer_) measurer_ = new LMeasureContext(font, true);
    return *measurer_;
}

// Drops what was measured with the font; -1 marks the two sizes as unmeasured. The widths already
// stored in runs_ and in the layouts stay as they are, so RebuildLayout has to follow before they
// fit newly measured ones.
void LDrawTextEdit::ForgetMeasures() {
    delete measurer_;
    measurer_ = nullptr;
    widthCache_.clear();
    spaceWidth_ = lineHeight_ = -1;
}

// The cache is keyed by the bytes themselves, not by their position, so entries stay valid through
// edits and equal words share one measuring. An end past the text is cut back, and an empty range
// measures 0.
float LDrawTextEdit::MeasureBytes(std::uint64_t start, std::uint64_t end) {
    end = std::min(end, text.length);
    if (end <= start) return 0;
    const std::size_t count = std::size_t(end - start);
    // Stays empty for a piece too long to remember. A remembered key holds at least one byte, so
    // emptiness can serve as the flag further down.
    std::string key;
    if (count <= kCachedRunBytes) {
        key.assign(text.c_str() + start, count);
        auto found = widthCache_.find(key);
        if (found != widthCache_.end()) return found->second;
    }
    const std::u16string units = LDrawUtf16(text.c_str() + start, count);
    float width = 0, height = 0;
    LMeasureContext& measure = Measurer();
    // The area is practically unlimited, so the piece's width is not held back by any edge.
    measure.MeasureTextW(&width, &height, units.c_str(), LDrawRect{0, 0, FLT_MAX, FLT_MAX}, measure.format);
    ++measureCount_;
    if (!key.empty()) {
        if (widthCache_.size() >= kCacheLimit) widthCache_.clear();
        widthCache_.emplace(std::move(key), width);
    }
    return width;
}

float LDrawTextEdit::SpaceWidth() {
    if (spaceWidth_ < 0) {
        float width = 0, height = 0;
        Measurer().MeasureText(&width, &height, " ", 1);
        spaceWidth_ = width;
    }
    return spaceWidth_;
}

float LDrawTextEdit::LineHeight() {
    if (lineHeight_ < 0) {
        float width = 0, height = 0;
        Measurer().MeasureText(&width, &height, "A", 0);
        lineHeight_ = height;
    }
    return lineHeight_;
}

void LDrawTextEdit::MeasureRuns(std::size_t from, std::size_t to) {
    to = std::min(to, runs_.size());
    // One height serves all runs, whatever they contain.
    const float height = LineHeight();
    // A break gets one scaled unit of width of its own. A tab gets 0 here, because its width
    // depends on where it lands on the line; LayoutLines works that out.
    const float breakWidth = float(ScaleX(1.0f));
    for (std::size_t i = from; i < to; ++i) {
        LTextRun& run = runs_[i];
        run.height = height;
        if (run.isBreak)
            run.width = breakWidth;
        else if (run.isTab)
            run.width = 0;
        else
            run.width = MeasureBytes(run.start, run.start + run.length);
    }
}

// --- Runs and layout ---------------------------------------------------------------------

void LDrawTextEdit::ComputeExtent(TextLayout& layout) {
    if (layout.lines.empty()) {
        layout.extent = {};
        return;
    }
    // Starts from the first line rather than from zero, so that the margins before the text do not
    // count as part of the extent.
    LDrawRect extent{layout.lines.front().left, layout.lines.front().top, layout.lines.front().right,
                     layout.lines.front().bottom};
    for (const LTextLine& line : layout.lines) {
        extent.left = std::min(extent.left, line.left);
        extent.top = std::min(extent.top, line.top);
        extent.right = std::max(extent.right, line.right);
        extent.bottom = std::max(extent.bottom, line.bottom);
    }
    layout.extent = extent;
}

void LDrawTextEdit::RebuildLayout() {
    LSplitTextRuns(text.c_str(), text.length, &runs_);
    MeasureRuns(0, runs_.size());
    // Read before the layouts are reset, which sets their width to -1. A negative width means that
    // nothing was laid out yet, and then the first call of Layout does the work. Both layouts go,
    // since both describe the old runs.
    const float width = layouts_[0].width;
    layouts_[0] = TextLayout();
    layouts_[1] = TextLayout();
    if (width >= 0) Layout(width);
}

std::size_t LDrawTextEdit::LayoutLines(float width, std::uint64_t startOffset, float top,
                                       const std::vector<LTextLine>* old, std::size_t oldFrom,
                                       std::uint64_t resyncAt, std::int64_t delta, std::vector<LTextLine>* fresh,
                                       float* dy) {
    const char* bytes = text.c_str();
    const std::uint64_t count = text.length;
    const float x0 = float(ScaleX(2.0f));
    // Tab stops lie five spaces apart, counted from the left margin x0.
    const float tabWidth = 5 * SpaceWidth();
    LTextLine line = NewLine(startOffset, x0, top);
    float x = x0;
    // Moves only forward, as line starts grow too; over a whole call the search passes over each
    // old line at most once.
    std::size_t oldIndex = oldFrom;
    std::size_t resynced = std::size_t(-1);

    // Closes the line; true when the lines from here on are the old ones.
    auto closeLine = [&](std::uint64_t nextStart) {
        // The length includes a closing break, so each line ends exactly where the next one
        // starts.
        line.length = nextStart - line.start;
        const float nextTop = line.bottom;
        fresh->push_back(std::move(line));
        // Before resyncAt the runs may differ from the old ones, so an equal line start proves
        // nothing there. From it on, a line starting at the same text gives the same lines below.
        // With delta 2, a new line starting at 42 meets the old line that started at 40.
        if (old && nextStart >= resyncAt) {
            while (oldIndex < old->size() && std::int64_t((*old)[oldIndex].start) + delta < std::int64_t(nextStart))
                ++oldIndex;
            if (oldIndex < old->size() && std::int64_t((*old)[oldIndex].start) + delta == std::int64_t(nextStart)) {
                *dy = nextTop - (*old)[oldIndex].top;
                resynced = oldIndex;
                return true;
            }
        }
        line = NewLine(nextStart, x0, nextTop);
        x = x0;
        return false;
    };
    // A run can be placed in several pieces, so offset and length come from the arguments, while
    // height and kind come from the run.
    auto place = [&](const LTextRun& run, std::uint64_t from, std::uint64_t to, float boxWidth) {
        LTextBox box;
        box.offset = from;
        box.length = to - from;
        box.left = x;
        box.right = x + boxWidth;
        box.top = line.top;
        box.bottom = line.top + run.height;
        box.isBreak = run.isBreak;
        box.isTab = run.isTab;
        LAddRunToLine(&line, box);
        x += boxWidth;
    };

    // The run that holds the start (the start may lie inside a run that was
    // wider than a line).
    std::size_t index = std::size_t(
        std::upper_bound(runs_.begin(), runs_.end(), startOffset,
                         [](std::uint64_t offset, const LTextRun& run) { return offset < run.start; }) -
        runs_.begin());
    // The search finds the first run starting after the offset; the one before it is the one that
    // can hold the offset.
    if (index > 0) --index;
    for (; index < runs_.size(); ++index) {
        const LTextRun& run = runs_[index];
        const std::uint64_t end = run.start + run.length;
        if (end <= startOffset) continue;
        const std::uint64_t from = std::max(run.start, startOffset);
        if (run.isBreak) {
            // A break is placed without a look at the width. It belongs to the line it ends and
            // does not wrap to a line of its own.
            place(run, from, end, run.width);
            if (closeLine(end)) return resynced;
            continue;
        }
        if (run.isTab) {
            // A tab wraps when less than a space is left, but not from an empty line, which would
            // only leave a blank line behind.
            if (!line.boxes.empty() && width - x < SpaceWidth()) {
                if (closeLine(from)) return resynced;
            }
            float stop = x;
            // The next stop strictly right of x. With x0 = 2 and stops 20 apart, x = 30 gives
            // floor(1.4) + 1 = 2 and so 42; x = 22, already on a stop, also goes to 42. The box is
            // then cut at the right edge and is not allowed a negative width.
            if (tabWidth > 0) stop = x0 + (std::floor((x - x0) / tabWidth) + 1) * tabWidth;
            place(run, from, end, std::max(0.0f, std::min(stop, width) - x));
            continue;
        }
        // The stored width covers the whole run. When the line starts inside the run, what remains
        // has to be measured.
        const float runWidth = from == run.start ? run.width : MeasureBytes(from, end);
        if (x + runWidth <= width) {
            place(run, from, end, runWidth);
            continue;
        }
        // Moving down helps only if the run fits a line of its own. A run too wide for that is not
        // moved first: its first piece fills what is left of the current line.
        if (!line.boxes.empty() && width - x0 > runWidth) {
            if (closeLine(from)) return resynced;
            place(run, from, end, runWidth);
            continue;
        }
        // Wider than a line: split at character boundaries.
        std::uint64_t piece = from;
        // A rest that fits leaves the line open for the runs that follow; a piece found by the
        // search below closes its line.
        while (piece < end) {
            const float rest = piece == run.start ? run.width : MeasureBytes(piece, end);
            if (x + rest <= width) {
                place(run, piece, end, rest);
                break;
            }
            // The longest prefix that fits: grow by doubling, then halve.
            std::vector<std::uint64_t> bounds;  // character ends from piece on
            // fit is the end of the longest prefix known to fit, and step counts characters, not
            // bytes. If 11 characters of 30 fit, doubling reaches 1, 3 and 7 and fails at 15 with
            // step 8; halving then tries 11, which fits, and 13 and 12, which do not.
            std::uint64_t fit = piece;
            std::uint64_t step = 1, probe = piece;
            auto advance = [&](std::uint64_t at, std::uint64_t chars) {
                while (chars-- > 0 && at < end) at += LTextCharLength(bytes, count, at);
                return std::min(at, end);
            };
            for (;;) {
                probe = advance(fit, step);
                // probe equals fit only at the end of the run, where there is nothing left to add.
                if (probe == fit || x + MeasureBytes(piece, probe) > width) break;
                fit = probe;
                step *= 2;
            }
            // fit fits; probe does not (or is the end): narrow down between them.
            while (step > 1) {
                step /= 2;
                const std::uint64_t middle = advance(fit, step);
                if (middle != fit && middle < probe && x + MeasureBytes(piece, middle) <= width) fit = middle;
            }
            if (fit == piece) {
                // Nothing fits beside what is already on the line, so the same piece is tried
                // again at the start of the next one.
                if (!line.boxes.empty()) {
                    if (closeLine(piece)) return resynced;
                    continue;
                }
                // Not even one character fits an empty line: it goes there
                // all the same, so that the layout always moves on.
                fit = advance(piece, 1);
            }
            place(run, piece, fit, MeasureBytes(piece, fit));
            if (closeLine(fit)) return resynced;
            piece = fit;
        }
    }
    // The last line is added even when it is empty, so text ending in a break has a line for the
    // caret after it: "ab" and a break give a line of 3 bytes and one of 0 starting at 3.
    line.length = count - line.start;
    fresh->push_back(std::move(line));
    return resynced;
}

// The current layout is kept in [0] and the previous one in [1]. Asking for 300, 284 and 300 again
// computes two layouts and answers the third request by swapping. When the width is unchanged,
// textExtent is left alone too.
bool LDrawTextEdit::Layout(float width) {
    if (layouts_[0].valid && std::fabs(width - layouts_[0].width) <= kWidthEpsilon) return false;
    if (layouts_[1].valid && std::fabs(width - layouts_[1].width) <= kWidthEpsilon) {
        std::swap(layouts_[0], layouts_[1]);
        textExtent = layouts_[0].extent;
        return true;
    }
    // Only a valid layout is worth keeping; it takes the place of the older one in [1].
    if (layouts_[0].valid) std::swap(layouts_[0], layouts_[1]);
    // Runs are cut here only when there are none. Once they exist, a change of the text has to
    // reach them through OnTextEdited or RebuildLayout.
    if (runs_.empty() && text.length > 0) {
        LSplitTextRuns(text.c_str(), text.length, &runs_);
        MeasureRuns(0, runs_.size());
    }
    TextLayout& layout = layouts_[0];
    layout = TextLayout();
    layout.width = width;
    float dy = 0;
    // Without old lines there is nothing to meet, so the layout runs from offset 0 to the end of
    // the text.
    LayoutLines(width, 0, float(ScaleY(1.0f)), nullptr, 0, 0, 0, &layout.lines, &dy);
    layout.valid = true;
    ComputeExtent(layout);
    textExtent = layout.extent;
    return true;
}

// Expects runs_ to be cut, measured and shifted for the new text already, while the lines still
// carry old offsets. That is sound for the starting line, since it begins at or before
// changedFrom, where both texts agree.
void LDrawTextEdit::UpdateLayoutAfterEdit(TextLayout& layout, std::uint64_t changedFrom, std::uint64_t resyncAt,
                                          std::int64_t delta) {
    if (!layout.valid || layout.lines.empty()) return;
    std::vector<LTextLine>& lines = layout.lines;
    // The line that holds the changed place, and the one before it (whose
    // last word may now have room for what follows).
    auto holder = std::upper_bound(lines.begin(), lines.end(), changedFrom,
                                   [](std::uint64_t offset, const LTextLine& line) { return offset < line.start; });
    std::size_t first = std::size_t(holder - lines.begin());
    first = first > 0 ? first - 1 : 0;
    const std::size_t from = first > 0 ? first - 1 : 0;
    std::vector<LTextLine> fresh;
    float dy = 0;
    const std::size_t resynced =
        LayoutLines(layout.width, lines[from].start, lines[from].top, &lines, first + 1, resyncAt, delta, &fresh, &dy);
    // The extent: lines keep their left margin and follow one another, so
    // only the right edge needs care. It is found again over all lines only
    // when a line that reached it was replaced by narrower ones.
    const std::size_t replacedEnd = resynced == std::size_t(-1) ? lines.size() : resynced;
    // Taken before the lines are replaced, as the old right edges are gone afterwards.
    float replacedRight = -FLT_MAX, freshRight = -FLT_MAX;
    for (std::size_t i = from; i < replacedEnd; ++i) replacedRight = std::max(replacedRight, lines[i].right);
    for (const LTextLine& line : fresh) freshRight = std::max(freshRight, line.right);
    const float oldRight = layout.extent.right;
    if (resynced == std::size_t(-1)) {
        lines.resize(from);
        for (LTextLine& line : fresh) lines.push_back(std::move(line));
    } else {
        // The kept lines are shifted before the erase, while resynced is still a valid index for
        // them.
        for (std::size_t i = resynced; i < lines.size(); ++i) ShiftLine(lines[i], delta, dy);
        lines.erase(lines.begin() + std::ptrdiff_t(from), lines.begin() + std::ptrdiff_t(resynced));
        lines.insert(lines.begin() + std::ptrdiff_t(from), std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
    }
    if (replacedRight >= oldRight && freshRight < oldRight) {
        ComputeExtent(layout);
        return;
    }
    layout.extent.left = std::min(layout.extent.left, lines.front().left);
    layout.extent.top = lines.front().top;
    layout.extent.right = std::max(oldRight, freshRight);
    layout.extent.bottom = lines.back().bottom;
}

// Runs after the text has changed: text is the new one, while runs_ and the layouts still describe
// the old one. The new text is cut again only until a run starts where an old run did; the runs
// from there on keep their widths and are merely shifted.
void LDrawTextEdit::OnTextEdited(std::uint64_t start, std::uint64_t removed, std::uint64_t inserted) {
    const std::int64_t delta = std::int64_t(inserted) - std::int64_t(removed);
    // The run before the edit may merge with what was typed, so splitting
    // starts at its beginning.
    std::size_t first = 0;
    // Looks for the run holding the byte before the edit. Typing at the end of "bar" therefore
    // cuts again from its "b", so the new letter joins the word.
    if (start > 0 && !runs_.empty()) {
        first = std::size_t(std::upper_bound(runs_.begin(), runs_.end(), start - 1,
                                             [](std::uint64_t offset, const LTextRun& run) {
                                                 return offset < run.start;
                                             }) -
                            runs_.begin());
        first = first > 0 ? first - 1 : 0;
    }
    const std::uint64_t splitFrom = first < runs_.size() ? runs_[first].start : 0;
    // The same place in old and in new offsets: the first byte behind the edit.
    const std::uint64_t oldEditEnd = start + removed, newEditEnd = start + inserted;
    // Old runs that start inside the removed text are passed over, as they cannot be met again.
    std::size_t oldIndex = std::size_t(
        std::lower_bound(runs_.begin(), runs_.end(), oldEditEnd,
                         [](const LTextRun& run, std::uint64_t offset) { return run.start < offset; }) -
        runs_.begin());
    std::vector<LTextRun> fresh;
    std::size_t resyncOld = runs_.size();
    std::uint64_t resyncNew = text.length;
    LTextRunSplitter splitter(text.c_str(), text.length, splitFrom);
    LTextRun run;
    while (splitter.Next(&run)) {
        // In "foo bar baz", inserting "xy" at 5 gives delta 2 and cuts again from 4. The first new
        // run is "bxyar"; the next starts at 9, past the edit's end at 7, and 9 - 2 = 7 is the
        // start of an old run. One run is replaced and the rest are kept.
        if (run.start >= newEditEnd) {
            const std::int64_t oldStart = std::int64_t(run.start) - delta;
            while (oldIndex < runs_.size() && std::int64_t(runs_[oldIndex].start) < oldStart) ++oldIndex;
            if (oldIndex < runs_.size() && std::int64_t(runs_[oldIndex].start) == oldStart) {
                resyncOld = oldIndex;
                resyncNew = run.start;
                break;
            }
        }
        fresh.push_back(run);
    }
    const std::size_t added = fresh.size();
    runs_.erase(runs_.begin() + std::ptrdiff_t(first), runs_.begin() + std::ptrdiff_t(resyncOld));
    runs_.insert(runs_.begin() + std::ptrdiff_t(first), fresh.begin(), fresh.end());
    // The fresh runs carry new offsets already; only those behind them still need the shift.
    for (std::size_t i = first + added; i < runs_.size(); ++i)
        runs_[i].start = std::uint64_t(std::int64_t(runs_[i].start) + delta);
    MeasureRuns(first, first + added);
    // Comes after the measuring because LayoutLines reads the widths of the runs. Both layouts are
    // updated, or the one in [1] would come back with stale offsets at the next swap.
    for (TextLayout& layout : layouts_) UpdateLayoutAfterEdit(layout, splitFrom, resyncNew, delta);
    textExtent = layouts_[0].extent;
}

// --- Lookups ------------------------------------------------------------------------------

std::size_t LDrawTextEdit::FindLine(std::uint64_t offset) const {
    const std::vector<LTextLine>& lines = layouts_[0].lines;
    if (lines.empty()) return 0;
    // An offset where one line ends and the next starts belongs to the later line.
    auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                  [](std::uint64_t value, const LTextLine& line) { return value < line.start; });
    return after == lines.begin() ? 0 : std::size_t(after - lines.begin()) - 1;
}

std::ptrdiff_t LDrawTextEdit::FindWord(std::uint64_t offset) const {
    auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                  [](std::uint64_t value, const LTextRun& run) { return value < run.start; });
    if (after == runs_.begin()) return -1;
    const std::ptrdiff_t index = (after - runs_.begin()) - 1;
    const LTextRun& run = runs_[std::size_t(index)];
    // The end of a run is not part of it, so the end of the text belongs to no run and gives -1.
    return offset < run.start + run.length ? index : -1;
}

const LTextBox* LDrawTextEdit::FindBox(std::uint64_t offset) const {
    const std::vector<LTextLine>& lines = layouts_[0].lines;
    if (lines.empty()) return nullptr;
    const LTextLine& line = lines[FindLine(offset)];
    for (const LTextBox& box : line.boxes) {
        if (box.offset <= offset && offset < box.offset + box.length) return &box;
    }
    return nullptr;
}

// Inside a word, x is the box's left edge plus the width of the bytes before the offset. Measuring
// starts at the box, not at the run, so pieces of a split run come out right. Tabs and breaks
// answer their left edge.
LDrawRect LDrawTextEdit::OffsetToPoint(std::uint64_t offset) {
    const std::vector<LTextLine>& lines = layouts_[0].lines;
    if (lines.empty()) {
        const float x0 = float(ScaleX(2.0f)), y0 = float(ScaleY(1.0f));
        return {x0, y0, x0, y0 + LineHeight()};
    }
    const LTextLine& line = lines[FindLine(offset)];
    if (const LTextBox* box = FindBox(offset)) {
        const float x = box->isTab || box->isBreak ? box->left : box->left + MeasureBytes(box->offset, offset);
        return {x, box->top, x, box->bottom};
    }
    // An empty line has no height of its own, so the caret takes the height of a text line.
    if (line.boxes.empty()) return {line.left, line.top, line.left, line.top + LineHeight()};
    // No box holds the offset, as at the end of the text: the place is behind the last box.
    const LTextBox& last = line.boxes.back();
    return {last.right, last.top, last.right, last.bottom};
}

// Reads the current layout, so it has to follow any change of the caret or the lines. It neither
// repaints nor scrolls.
void LDrawTextEdit::UpdateCaretRect() {
    const LDrawRect at = OffsetToPoint(caret);
    caretRect = {at.left, at.top, at.left + 1, at.bottom};
}

void LDrawTextEdit::UpdateSelectionRects() {
    std::vector<LDrawSelectionRect> fresh;
    const std::uint64_t low = std::min(SelectionStart(), text.length);
    const std::uint64_t high = std::min(SelectionStop(), text.length);
    const std::vector<LTextLine>& lines = layouts_[0].lines;
    if (low < high && !lines.empty()) {
        // high is the first offset not selected. Looking up high - 1 keeps a selection of 4 to 10
        // off a line that starts at 10.
        const std::size_t firstLine = FindLine(low), lastLine = FindLine(high - 1);
        for (std::size_t i = firstLine; i <= lastLine && i < lines.size(); ++i) {
            const LTextLine& line = lines[i];
            const std::uint64_t lineEnd = line.start + line.length;
            if (!(line.start < high && lineEnd > low)) continue;
            LDrawSelectionRect selection;
            selection.lineIndex = i;
            selection.rect.top = line.top;
            selection.rect.bottom = std::max(line.bottom, line.top + LineHeight());
            // An end that lies on this line gives the exact x; otherwise the selection runs on
            // past the line and its edge is used.
            selection.rect.left = low >= line.start && low < lineEnd ? OffsetToPoint(low).left : line.left;
            selection.rect.right = high >= line.start && high < lineEnd ? OffsetToPoint(high).left : line.right;
            fresh.push_back(selection);
        }
    }
    // Repaint only the lines whose rectangle changed: both lists are in line
    // order, so they are compared side by side.
    std::size_t a = 0, b = 0;
    while (a < selectionRects.size() || b < fresh.size()) {
        const bool takeOld =
            b >= fresh.size() || (a < selectionRects.size() && selectionRects[a].lineIndex < fresh[b].lineIndex);
        const bool takeNew =
            a >= selectionRects.size() || (b < fresh.size() && fresh[b].lineIndex < selectionRects[a].lineIndex);
        // The line is no longer selected, so its old rectangle must be painted over. In the next
        // case the line is newly selected; in the last one it is in both lists and costs a repaint
        // only if its rectangle changed.
        if (takeOld) {
            InvalidateOwnerRect(selectionRects[a++].rect);
        } else if (takeNew) {
            InvalidateOwnerRect(fresh[b++].rect);
        } else {
            if (!LDrawRectEqual(selectionRects[a].rect, fresh[b].rect)) {
                InvalidateOwnerRect(selectionRects[a].rect);
                InvalidateOwnerRect(fresh[b].rect);
            }
            ++a, ++b;
        }
    }
    // Replaced last, since the comparison needs the old rectangles.
    selectionRects = std::move(fresh);
}

std::uint64_t LDrawTextEdit::PointToOffset(float x, float y) {
    const std::vector<LTextLine>& lines = layouts_[0].lines;
    if (lines.empty()) return 0;
    // A point above the text falls to the first line, one below it to the last.
    auto below = std::upper_bound(lines.begin(), lines.end(), y,
                                  [](float value, const LTextLine& line) { return value < line.bottom; });
    const LTextLine& line = below == lines.end() ? lines.back() : *below;
    if (line.boxes.empty()) return line.start;
    for (const LTextBox& box : line.boxes) {
        // A point to the right of the text stops before the break, so that the caret stays on this
        // line.
        if (box.isBreak) return box.offset;
        if (x < box.left) return box.offset;
        if (x >= box.right) continue;
        if (box.isTab) return x >= (box.left + box.right) / 2 ? box.offset + box.length : box.offset;
        std::uint64_t at = box.offset;
        float atX = box.left;
        const std::uint64_t end = std::min(box.offset + box.length, text.length);
        while (at < end) {
            const std::uint64_t next = at + LTextCharLength(text.c_str(), text.length, at);
            const float nextX = box.left + MeasureBytes(box.offset, next);
            // The nearer side of a character wins. With a box from 10 and its first character
            // ending at 16, x = 12 gives the offset before it and x = 14 the one after.
            if (x < (atX + nextX) / 2) return at;
            at = next;
            atX = nextX;
        }
        return end;
    }
    const LTextBox& last = line.boxes.back();
    return last.offset + last.length;
}

// Works from caretRect, so UpdateCaretRect comes first. Offsets are added to content coordinates,
// so raising one moves the content down or right. If content from 100 down shows at offset -100
// and the caret's top is 80, the offset becomes -80. Fractions are rounded up so that the caret
// comes fully into view.
void LDrawTextEdit::ScrollToCaret() {
    const LDrawRect client = ClientRect();
    // The client rectangle in content coordinates.
    const float left = client.left - rect.left - float(horizontalOffset);
    const float right = client.right - rect.left - float(horizontalOffset);
    const float top = client.top - rect.top - float(verticalOffset);
    const float bottom = client.bottom - rect.top - float(verticalOffset);
    std::int32_t vertical = verticalOffset, horizontal = horizontalOffset;
    if (caretRect.top < top)
        vertical += std::int32_t(std::ceil(top - caretRect.top));
    else if (caretRect.bottom > bottom)
        vertical -= std::int32_t(std::ceil(caretRect.bottom - bottom));
    if (caretRect.left < left)
        horizontal += std::int32_t(std::ceil(left - caretRect.left));
    else if (caretRect.right > right)
        horizontal -= std::int32_t(std::ceil(caretRect.right - right));
    // Going through the signed 64-bit type keeps the sign of a negative offset in the message's
    // unsigned argument.
    if (vertical != verticalOffset) Send(kLDrawSetVerticalOffset, std::uint64_t(std::int64_t(vertical)));
    if (horizontal != horizontalOffset) Send(kLDrawSetHorizontalOffset, std::uint64_t(std::int64_t(horizontal)));
}

// --- Drawing ----------------------------------------------------------------------------------

void LDrawTextEdit::PaintRun(LPaintContext& context, const LTextBox& box, const LDrawSelectionRect* selection) {
    if (box.offset >= text.length || box.isBreak || box.isTab) return;
    const std::uint64_t end = std::min(box.offset + box.length, text.length);
    // Unbounded to the right: the run is neither wrapped nor clipped.
    const LDrawRect area{box.left, box.top, FLT_MAX, box.bottom};
    const LDrawTextFormat plain{0, 0, 0, 0, 0, false, 0.0f};
    const char* bytes = text.c_str() + box.offset;
    const std::uint64_t length = end - box.offset;
    const std::uint64_t low = SelectionStart(), high = SelectionStop();
    // Both ranges exclude their end, so a selection that merely touches the run does not count.
    const bool any = HasSelection() && low < end && high > box.offset;
    const bool whole = any && low <= box.offset && high >= end;
    // A partly selected run needs the line's rectangle to know where to change colour; without one
    // it is drawn in the plain colour.
    if (!any || (!whole && !selection)) {
        LDrawText(context, bytes, length, area, plain, textColour);
    } else if (whole) {
        LDrawText(context, bytes, length, area, plain, kLDrawWhite);
    } else {
        {
            // The whole run is drawn twice, once outside and once inside the selection. Cutting
            // the text instead could move its glyphs. The inner block ends the first clip before
            // the second begins.
            LDrawClip outside(context, selection->rect, true);
            LDrawText(context, bytes, length, area, plain, textColour);
        }
        LDrawClip inside(context, selection->rect);
        LDrawText(context, bytes, length, area, plain, kLDrawWhite);
    }
}

// Paints in layers: selection, text, then the caret on top. Antialiasing is off for all of it and
// is on again on return, whatever it was before. dirty is in content coordinates, like the lines.
void LDrawTextEdit::PaintText(LPaintContext& context, const LDrawRect& dirty) {
    context.SetAntialias(false);
    for (const LDrawSelectionRect& selection : selectionRects) LDrawFillBox(context, selectionColour, selection.rect);
    context.SetFont(font);
    if (text.length == 0 && placeholder.length > 0) {
        const LDrawRect box{float(ScaleX(2.0f)), float(ScaleY(1.0f)), Width(), Height()};
        LDrawText(context, placeholder.c_str(), placeholder.length, box, textFormat,
                  LDrawGrey(IsDark() ? 205 : 130));
    }
    const std::vector<LTextLine>& lines = layouts_[0].lines;
    // The first line reaching into the dirty area, found by its bottom.
    auto line = std::lower_bound(lines.begin(), lines.end(), dirty.top,
                                 [](const LTextLine& l, float value) { return l.bottom < value; });
    std::size_t selection = 0;
    // Lines and selection rectangles are both in line order, so one index moves along with the
    // lines and painting ends at the first line below the dirty area.
    for (; line != lines.end() && line->top <= dirty.bottom; ++line) {
        const std::uint64_t index = std::uint64_t(line - lines.begin());
        while (selection < selectionRects.size() && selectionRects[selection].lineIndex < index) ++selection;
        const LDrawSelectionRect* chosen =
            selection < selectionRects.size() && selectionRects[selection].lineIndex == index
                ? &selectionRects[selection]
                : nullptr;
        for (const LTextBox& box : line->boxes) {
            if (box.right < dirty.left || box.left > dirty.right) continue;
            PaintRun(context, box, chosen);
        }
    }
    if (caretVisible) LDrawFillBox(context, textColour, caretRect);
    context.SetAntialias(true);
}
