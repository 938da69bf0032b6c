// The file list of a big archive in tessary-bench: N rows of name, size and
// date put into the list view through its manager (or, for comparison, into
// a minimal item model over the same strings in a plain tree view), timed
// to the first painted frame on the offscreen platform, with the peak
// memory of the process; and the list sorted by each column.

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTreeView>
#include <QWindow>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LListViewBenchmark.h"
#include "foundation/system/LProcessUptime.h"
#include "platform/qt/LWindowApplication.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LWindow.h"
#include "ui/framework/LListViewHandlers.h"

namespace {

struct Rows {
    std::vector<std::string> names, sizes, dates;
    std::vector<std::uint64_t> sizeValues, dateValues;
};

// Names as an archive lists them: folders of files whose numbers need
// natural order, sizes and dates in display form.
Rows MakeRows(int count) {
    Rows rows;
    std::uint64_t seed = 7;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    for (int i = 0; i < count; ++i) {
        const std::uint64_t size = next() % 50000000;
        const std::uint64_t date = 1500000000 + next() % 200000000;
        char name[64], sizeText[32], dateText[32];
        std::snprintf(name, sizeof name, "File %llu of folder %d.txt", static_cast<unsigned long long>(next() % 100000),
                      i % 97);
        std::snprintf(sizeText, sizeof sizeText, "%llu KB", static_cast<unsigned long long>(size / 1024));
        std::snprintf(dateText, sizeof dateText, "%llu", static_cast<unsigned long long>(date));
        rows.names.push_back(name);
        rows.sizes.push_back(sizeText);
        rows.dates.push_back(dateText);
        rows.sizeValues.push_back(size);
        rows.dateValues.push_back(date);
    }
    return rows;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The main thread's processor time: on a busy machine the sorts' own cost
// beside the wall-clock time.
double ProcessorMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the event loop until the view's rows area has painted once.
class PaintWatcher : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void ShowAndWaitForPaint(QAbstractItemView* view) {
    PaintWatcher watcher;
    view->viewport()->installEventFilter(&watcher);
    view->resize(900, 700);
    view->show();
    while (!watcher.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    view->viewport()->removeEventFilter(&watcher);
}

}  // namespace

double LWaitForListViewPaint(LWindow* window, int id) {
    auto* list = dynamic_cast<QAbstractItemView*>(LQtWidget(LFindControlView(window->view, id)));
    if (list == nullptr || list->window()->windowHandle() == nullptr) return -1;
    // The frame is over once the window has handled the request that painted
    // the rows (its backing store flushed): the time is taken there, so that
    // work queued behind the frame is not counted in it. Paints of the list
    // while it is still empty do not count.
    class FrameWatcher : public QObject {
    public:
        explicit FrameWatcher(QAbstractItemView* view) : view_(view) {}
        double frameOver = -1;
        bool rowsPainted = false;

    protected:
        bool eventFilter(QObject* receiver, QEvent* event) override {
            if (receiver == view_->viewport() && event->type() == QEvent::Paint && view_->model() != nullptr &&
                view_->model()->rowCount() > 0)
                rowsPainted = true;
            // Widgets ask their window for a frame; the window system's
            // expose paints one too.
            QWidget* window = view_->window();
            const bool frame = (event->type() == QEvent::UpdateRequest && receiver == window) ||
                               (event->type() == QEvent::Expose && receiver == window->windowHandle());
            if (!frame || delivering_) return false;
            delivering_ = true;
            QCoreApplication::sendEvent(receiver, event);
            delivering_ = false;
            if (rowsPainted && frameOver < 0) frameOver = LMillisecondsSinceProcessStart();
            return true;
        }

    private:
        QAbstractItemView* view_;
        bool delivering_ = false;
    } watcher(list);
    QCoreApplication::instance()->installEventFilter(&watcher);
    list->viewport()->update();
    while (watcher.frameOver < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Rows painted outside a frame of the window (a repaint of its own).
        if (watcher.rowsPainted && watcher.frameOver < 0) watcher.frameOver = LMillisecondsSinceProcessStart();
    }
    QCoreApplication::instance()->removeEventFilter(&watcher);
    return watcher.frameOver;
}

namespace {

// The least model a list needs: three columns of strings.
class MinimalModel : public QAbstractItemModel {
public:
    std::vector<std::array<QString, 3>> rows;

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        return parent.isValid() ? QModelIndex() : createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex&) const override { return 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return rows[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    }
};

const LListViewColumn kColumns[] = {
    {"Name", 30, kLTextAlignLeft, true},
    {"Size", 10, kLTextAlignRight, false},
    {"Date", 14, kLTextAlignLeft, false},
    {nullptr, 0, 0, false},
};

std::unique_ptr<LCocoaListViewImpl> FillListView(const Rows& rows) {
    auto view = std::make_unique<LCocoaListViewImpl>(QRect(0, 0, 900, 700), nullptr, nullptr);
    view->SetDefaultSettingsAndFlags({.sortableHeader = true});
    view->SetManager(std::make_unique<LCocoaListViewManager>(view.get(), kColumns, nullptr, nullptr));
    LCocoaListViewManager* manager = view->Manager();
    for (std::size_t i = 0; i < rows.names.size(); ++i) {
        const char* texts[] = {rows.names[i].c_str(), rows.sizes[i].c_str(), rows.dates[i].c_str()};
        manager->AddRowWithData(texts, 3, "", false, false, -1, false, i);
    }
    return view;
}

// Sorts size and date by value, like the main window's sorter, and names in
// natural order.
class ValueSorter : public LListViewSorter {
public:
    ValueSorter(const Rows& rows, LCocoaListViewManager* list) : rows_(rows), list_(list) {}
    int Compare(const char* a, const char* b) override {
        if (column == 0) {
            const int order = LCompareTextsNumeric(QString::fromUtf8(a), QString::fromUtf8(b));
            return list_->IsSortAscending() ? order : -order;
        }
        const std::vector<std::uint64_t>& values = column == 1 ? rows_.sizeValues : rows_.dateValues;
        const std::uint64_t x = values[rowA], y = values[rowB];
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Sizes and dates by value, made once per sort.
    bool MakeSortKey(std::uint64_t row, const char*, LListViewSortKey& key) override {
        if (column == 0) return false;
        key.numbers[0] = (column == 1 ? rows_.sizeValues : rows_.dateValues)[row];
        return true;
    }

private:
    const Rows& rows_;
    LCocoaListViewManager* list_;
};

}  // namespace

int LListViewBenchmark(int argc, char** argv) {
    const bool sort = std::strcmp(argv[1], "list-sort") == 0;
    const int count = std::atoi(argv[2]);
    const bool minimal = argc == 4 && std::strcmp(argv[3], "--minimal") == 0;
    if (count <= 0 || (argc == 4 && !minimal)) return 2;
    LWindowApplication application(argc, argv);
    const Rows rows = MakeRows(count);

    QElapsedTimer timer;
    if (minimal) {
        timer.start();
        MinimalModel model;
        model.rows.reserve(rows.names.size());
        for (std::size_t i = 0; i < rows.names.size(); ++i) {
            model.rows.push_back({QString::fromUtf8(rows.names[i]), QString::fromUtf8(rows.sizes[i]),
                                  QString::fromUtf8(rows.dates[i])});
        }
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&model);
        ShowAndWaitForPaint(&view);
        std::printf("minimal: %d rows, first frame %.1f ms, peak %ld KB\n", count, timer.nsecsElapsed() / 1e6,
                    PeakKilobytes());
        return 0;
    }
    timer.start();
    std::unique_ptr<LCocoaListViewImpl> view = FillListView(rows);
    ShowAndWaitForPaint(view.get());
    std::printf("list view: %d rows, first frame %.1f ms, peak %ld KB\n", count, timer.nsecsElapsed() / 1e6,
                PeakKilobytes());
    if (!sort) return 0;
    LCocoaListViewManager* manager = view->Manager();
    ValueSorter sorter(rows, manager);
    const char* names[] = {"name", "size", "date"};
    for (int column = 0; column < 3; ++column) {
        // Names sort without a sorter, in the list's own natural order.
        manager->SetLvSorter(column == 0 ? nullptr : &sorter);
        sorter.column = column;
        const double cpuBefore = ProcessorMilliseconds();
        timer.restart();
        manager->SortRowsUsingColumn(column, true);
        std::printf("sort by %s: %.1f ms (processor %.1f ms)\n", names[column], timer.nsecsElapsed() / 1e6,
                    ProcessorMilliseconds() - cpuBefore);
    }
    manager->SetLvSorter(nullptr);
    return 0;
}
