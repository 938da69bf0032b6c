#include "platform/cocoa/controls/LCocoaTabViewImpl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <cmath>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"

namespace {

// The tab bar tells its tab view of a click that is about to change the tab.
class LCocoaTabBar : public QTabBar {
public:
    explicit LCocoaTabBar(LCocoaTabViewImpl* owner) : QTabBar(owner), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const int index = tabAt(event->position().toPoint());
        QPointer<LCocoaTabBar> self(this);
        if (event->button() == Qt::LeftButton && index >= 0 && index != currentIndex()) owner_->WillSelectTab(index);
        if (self) QTabBar::mousePressEvent(event);
    }

private:
    LCocoaTabViewImpl* owner_;
};

}  // namespace

LCocoaTabViewImpl::LCocoaTabViewImpl(const QRect& rect, std::int32_t id, LWindow* window, QWidget* parent)
    : QTabWidget(parent), LViewTraits(this), window_(window) {
    setTabBar(new LCocoaTabBar(this));
    setGeometry(rect);
    SetTag(id);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { DidSelectTab(index); });
    show();
}

void LCocoaTabViewImpl::TakePage(QWidget* page) {
    // The page knows its tab: it counts as visible only while selected.
    if (LViewTraits* traits = LViewTraits::Of(page)) {
        QPointer<LCocoaTabViewImpl> tabs(this);
        QPointer<QWidget> self(page);
        traits->SetTabPageSelectedTest([tabs, self] { return tabs && self && tabs->currentWidget() == self; });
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
    insertTab(index, page, QString::fromUtf8(label ? label : ""));
}

void LCocoaTabViewImpl::RemoveTab(int index) {
    QWidget* page = widget(index);
    removeTab(index);
    if (page && !LViewTraits::Of(page)) page->deleteLater();
}

void LCocoaTabViewImpl::SelectTab(int index) {
    if (count() == 0) return;
    if (index >= count()) index = count() - 1;
    if (index < 0 || index == currentIndex()) return;
    QPointer<LCocoaTabViewImpl> self(this);
    WillSelectTab(index);
    if (self) setCurrentIndex(index);
}

void LCocoaTabViewImpl::SetTabLabel(int index, const char* label) {
    setTabText(index, QString::fromUtf8(label ? label : ""));
}

int LCocoaTabViewImpl::GetTabHeight() const {
    auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const int content = stack ? stack->height() : height();
    return static_cast<int>((height() - content) / 2.0);
}

void LCocoaTabViewImpl::WillSelectTab(int) {
    if (selectingCmd_ >= 0) LViewSendCommand(LNativeViewOf(this), selectingCmd_, 0, window_);
}

void LCocoaTabViewImpl::DidSelectTab(int index) {
    QPointer<LCocoaTabViewImpl> self(this);
    if (selectedCmd_ >= 0) LViewSendCommand(LNativeViewOf(this), selectedCmd_, 0, window_);
    if (!self) return;
    if (QWidget* page = widget(index)) page->update();
}

// Control functions.

namespace {

LCocoaTabViewImpl* FindTabView(LWindow* window, std::int32_t id) {
    if (!window) return nullptr;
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
    tabBar()->setPalette(colours);
    tabBar()->update();
}
