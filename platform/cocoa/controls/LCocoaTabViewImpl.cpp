/*
 * Runs a tab widget in which tab changes can be approved by a delegate and announced by commands.
 * Clicks, keys and LTabViewSelect all lead to SelectTab, which asks the delegate, announces the
 * change and then switches the page; Qt's currentChanged signal leads on to DidSelectTab, which
 * reports the result. With a delegate, chosen_ holds the tab that was really chosen, which can
 * differ from the one Qt shows, and choosing_ marks a change that came through SelectTab. Handlers
 * may delete the tab view at each of these steps, so it is checked again after each.
 */
#include "platform/cocoa/controls/LCocoaTabViewImpl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// The tab bar hands every change the user asks for to its tab view, which
// asks the delegate and sends the commands before the tab changes.
class LCocoaTabBar : public QTabBar {
public:
    explicit LCocoaTabBar(LCocoaTabViewImpl* owner) : QTabBar(owner), owner_(owner) {}

protected:
    // The base class isn't called, since it would switch the tab without asking the delegate. A
    // click beside the tabs finds index -1 and does nothing.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const int index = tabAt(event->position().toPoint());
        if (index >= 0) owner_->SelectTab(index);
    }
    void keyPressEvent(QKeyEvent* event) override {
        int step = 0;
        if (event->key() == Qt::Key_Left) step = -1;
        if (event->key() == Qt::Key_Right) step = 1;
        // Left on the first tab is passed on to the parent. Right on the last needs no test: with
        // three tabs, 2 + 1 is cut back to 2 by SelectTab, which is current already.
        if (step == 0 || owner_->GetCurrentTab() + step < 0) {
            event->ignore();
            return;
        }
        owner_->SelectTab(owner_->GetCurrentTab() + step);
    }
    // QTabBar would switch tabs on the wheel by itself, past the delegate.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    LCocoaTabViewImpl* owner_;
};

}  // namespace

LCocoaTabViewImpl::LCocoaTabViewImpl(const QRect& rect, std::int32_t id, LWindow* window, QWidget* parent)
    : QTabWidget(parent), LViewTraits(this), window_(window) {
    // Qt requires its tab bar to be replaced before the first tab is added.
    setTabBar(new LCocoaTabBar(this));
    setGeometry(rect);
    SetTag(id);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { DidSelectTab(index); });
    show();
}

void LCocoaTabViewImpl::TakePage(QWidget* page) {
    // The page knows its tab: it counts as visible only while selected.
    if (LViewTraits* traits = LViewTraits::Of(page)) {
        // Page and tab view can each go before the test is next asked. The weak pointers then make
        // it answer false.
        QPointer<LCocoaTabViewImpl> tabs(this);
        QPointer<QWidget> self(page);
        traits->SetTabPageSelectedTest([tabs, self] {
            return tabs && self && tabs->GetCurrentTab() >= 0 && tabs->widget(tabs->GetCurrentTab()) == self;
        });
    }
    page->hide();
}

void LCocoaTabViewImpl::AddTab(const char* label) { AddTab(label, new QWidget()); }

void LCocoaTabViewImpl::AddTab(const char* label, QWidget* page) {
    InsertTab(label, page, count());
}

void LCocoaTabViewImpl::InsertTab(const char* label, int index) { InsertTab(label, new QWidget(), index); }

void LCocoaTabViewImpl::InsertTab(const char* label, QWidget* page, int index) {
    if (!page) return;
    TakePage(page);
    // The chosen tab moves up when a page goes in before it or in its place: with tab 2 chosen,
    // inserting at 1 or 2 makes it 3.
    if (delegate_ && chosen_ >= 0 && index <= chosen_) ++chosen_;
    insertTab(index, page, LDisplayText(label));
}

void LCocoaTabViewImpl::RemoveTab(int index) {
    QWidget* page = widget(index);
    if (!page) return;
    // Done before removeTab, so count() still includes the tab. With three tabs, removing the
    // chosen tab 1 keeps 1, the tab that followed; removing the chosen tab 2 gives 1; removing the
    // only tab gives -1, none chosen.
    if (delegate_ && chosen_ >= 0) {
        // The tab after the removed one takes its place, unannounced.
        if (index < chosen_) --chosen_;
        else if (index == chosen_) chosen_ = std::min(chosen_, count() - 2);
    }
    removeTab(index);
    // Qt's removeTab doesn't delete the page. One without traits is deleted here, once control is
    // back in the event loop; one with traits is left alive.
    if (!LViewTraits::Of(page)) page->deleteLater();
}

void LCocoaTabViewImpl::SelectTab(int index) {
    if (count() == 0) return;
    // An index past the end means the last tab, a negative one is refused.
    if (index >= count()) index = count() - 1;
    if (index < 0 || index == GetCurrentTab()) return;
    QPointer<LCocoaTabViewImpl> self(this);
    // After a refusal the method returns without touching the object, which the delegate may have
    // deleted.
    if (delegate_ && !delegate_->ShouldSelectTab(index)) return;
    if (!self) return;
    const int previous = GetCurrentTab();
    WillSelectTab(index);
    if (!self) return;
    if (delegate_) delegate_->WillSelectTab(previous, index);
    if (!self) return;
    // Tells DidSelectTab that the delegate was asked. setCurrentIndex emits its signal before it
    // returns, so the flag covers just this change.
    choosing_ = true;
    // Qt emits no signal when the index stays the same, so DidSelectTab has to be called directly.
    if (currentIndex() == index) {
        DidSelectTab(index);  // shown already (the first tab), not yet chosen
    } else {
        setCurrentIndex(index);
    }
    if (self) choosing_ = false;
}

void LCocoaTabViewImpl::SetTabLabel(int index, const char* label) {
    setTabText(index, LDisplayText(label));
}

int LCocoaTabViewImpl::GetTabHeight() const {
    auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const int content = stack ? stack->height() : height();
    // Half of the height the pages leave free: 300 with a page area of 260 gives 20. Without a
    // page area the answer is 0.
    return static_cast<int>((height() - content) / 2.0);
}

void LCocoaTabViewImpl::SetDelegate(LTabViewDelegate* delegate) {
    // With the first delegate no tab counts as chosen, even though one is shown, so the delegate
    // can still be asked about that one. Replacing a delegate keeps the choice.
    if (delegate && !delegate_) chosen_ = -1;
    delegate_ = delegate;
}

void LCocoaTabViewImpl::SetTabless(bool tabless) {
    tabless_ = tabless;
    tabBar()->setVisible(!tabless);
    // A tab widget in document mode draws no frame around its pages.
    setDocumentMode(tabless);
}

int LCocoaTabViewImpl::GetLabelWidth(int index) const {
    if (index < 0 || index >= count()) return 0;
    // The text alone, without the tab's padding, rounded down to whole points.
    return static_cast<int>(QFontMetricsF(tabBar()->font()).horizontalAdvance(tabText(index)));
}

void LCocoaTabViewImpl::keyPressEvent(QKeyEvent* event) {
    // Control+Tab and Control+Page keys move through the tabs by way of the
    // delegate too.
    const bool control = event->modifiers() & Qt::ControlModifier;
    int step = 0;
    if (control && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown)) step = 1;
    if (control && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp)) step = -1;
    if (step == 0 || count() < 2) {
        QTabWidget::keyPressEvent(event);
        return;
    }
    // With no tab chosen, counting starts from the first. Adding count() keeps the sum from going
    // negative: from tab 0 of 3, one step back is (0 - 1 + 3) % 3 = 2.
    const int current = std::max(0, GetCurrentTab());
    SelectTab((current + step + count()) % count());
}

void LCocoaTabViewImpl::WillSelectTab(int) {
    // A negative command id means that none is sent.
    if (selectingCmd_ >= 0) LViewSendCommand(LNativeViewOf(this), selectingCmd_, 0, window_);
}

void LCocoaTabViewImpl::DidSelectTab(int index) {
    QPointer<LCocoaTabViewImpl> self(this);
    if (delegate_) {
        // Only a selection the delegate was asked about counts; a tab shown
        // because it was the first added or its neighbour went is not chosen.
        if (!choosing_) return;
        chosen_ = index;
        delegate_->DidSelectTab(index);
        if (!self) return;
    }
    // Without a delegate this is reached for any change of the shown tab, also when the first tab
    // is added.
    if (selectedCmd_ >= 0) LViewSendCommand(LNativeViewOf(this), selectedCmd_, 0, window_);
    if (!self) return;
    // The index is -1 once the last tab has gone, and there is no page to repaint.
    if (QWidget* page = widget(index)) page->update();
}

// Control functions.

namespace {

LCocoaTabViewImpl* FindTabView(LWindow* window, std::int32_t id) {
    if (!window) return nullptr;
    // The cast gives null when the id belongs to another kind of control, and the functions below
    // then do nothing or answer a default.
    return dynamic_cast<LCocoaTabViewImpl*>(LQtWidget(LFindControlView(window->view, id)));
}

}  // namespace

LNativeView* LTabViewCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height) {
    QWidget* view = window ? LQtWidget(window->view) : nullptr;
    if (!view) return nullptr;
    auto* tabs = new LCocoaTabViewImpl(QRect(x, y, width, height), id, window, view);
    if (IsDarkTheme() && window->UsesDarkTheme()) LViewEnableDarkTheme(LNativeViewOf(tabs), true);
    return LNativeViewOf(tabs);
}

void LTabViewInsertTabs(LWindow* window, std::int32_t id, const char* const* labels) {
    LCocoaTabViewImpl* tabs = FindTabView(window, id);
    if (!tabs || !labels) return;
    // The list ends at a null pointer. The labels go in from index 0, before tabs already there: A
    // and B added to X give A, B, X.
    for (int index = 0; labels[index]; ++index) tabs->InsertTab(labels[index], index);
}

void LTabViewRemoveTab(LWindow* window, std::int32_t id, int index) {
    if (LCocoaTabViewImpl* tabs = FindTabView(window, id)) tabs->RemoveTab(index);
}

int LTabViewGetCount(LWindow* window, std::int32_t id) {
    LCocoaTabViewImpl* tabs = FindTabView(window, id);
    return tabs ? tabs->Count() : 0;
}

void LCocoaTabViewImpl::EnableDarkThemeForView(bool on) {
    // Starts from the application's colours and not the bar's present ones, so switching the dark
    // theme off brings the normal colours back.
    QPalette colours = QApplication::palette(tabBar());
    if (on) {
        colours.setColor(QPalette::Window, QColor(75, 75, 75));
        colours.setColor(QPalette::Button, QColor(64, 64, 64));
        colours.setColor(QPalette::Base, QColor(48, 48, 48));
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            colours.setColor(role, Qt::white);
        colours.setColor(QPalette::Disabled, QPalette::WindowText, QColor(160, 160, 160));
        colours.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 160, 160));
        colours.setColor(QPalette::Light, QColor(100, 100, 100));
        colours.setColor(QPalette::Dark, QColor(32, 32, 32));
        colours.setColor(QPalette::Shadow, QColor(32, 32, 32));
    }
    // Set on the tab bar and not on the whole widget, so the pages keep their own colours.
    // paintEvent takes the frame's colours from here.
    tabBar()->setPalette(colours);
    tabBar()->update();
    update();
}

void LCocoaTabViewImpl::paintEvent(QPaintEvent* event) {
    if (!IsDarkThemeEnabled() || documentMode() || tabless_) {
        QTabWidget::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    // Narrows the drawing to the pane that surrounds the pages, leaving out the strip of tabs.
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    option.palette = tabBar()->palette();
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

void LTabViewAddTab(LWindow* window, std::int32_t id, const char* label, LNativeView* page) {
    LCocoaTabViewImpl* tabs = FindTabView(window, id);
    if (!tabs) return;
    if (QWidget* widget = LQtWidget(page)) {
        tabs->AddTab(label, widget);
    } else {
        tabs->AddTab(label);
    }
}

LNativeView* LTabViewGetPage(LWindow* window, std::int32_t id, int index) {
    LCocoaTabViewImpl* tabs = FindTabView(window, id);
    return tabs ? LNativeViewOf(tabs->widget(index)) : nullptr;
}

int LTabViewGetSelected(LWindow* window, std::int32_t id) {
    LCocoaTabViewImpl* tabs = FindTabView(window, id);
    return tabs ? tabs->GetCurrentTab() : -1;
}

bool LTabViewSelect(LWindow* window, std::int32_t id, int index) {
    LCocoaTabViewImpl* tabs = FindTabView(window, id);
    if (!tabs || index < 0 || tabs->Count() == 0) return false;
    // Cut back just as SelectTab does, so the comparison at the end holds: index 9 of three tabs
    // asks for 2. The answer is false when the delegate refuses or the tab view is deleted on the
    // way.
    const int wanted = std::min(index, tabs->Count() - 1);
    QPointer<LCocoaTabViewImpl> guard(tabs);
    tabs->SelectTab(wanted);
    return guard && guard->GetCurrentTab() == wanted;
}

void LTabViewSetSelectedCommand(LWindow* window, std::int32_t id, std::int32_t command) {
    if (LCocoaTabViewImpl* tabs = FindTabView(window, id)) tabs->SetSelectedCmd(command);
}

void LTabViewSetDelegate(LWindow* window, std::int32_t id, LTabViewDelegate* delegate) {
    if (LCocoaTabViewImpl* tabs = FindTabView(window, id)) tabs->SetDelegate(delegate);
}

void LTabViewSetTabless(LWindow* window, std::int32_t id, bool tabless) {
    if (LCocoaTabViewImpl* tabs = FindTabView(window, id)) tabs->SetTabless(tabless);
}

int LTabViewGetLabelWidth(LWindow* window, std::int32_t id, int index) {
    LCocoaTabViewImpl* tabs = FindTabView(window, id);
    return tabs ? tabs->GetLabelWidth(index) : 0;
}
