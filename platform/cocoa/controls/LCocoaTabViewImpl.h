#pragma once
// LCocoaTabViewImpl: the framework's tab control. A tab may carry a page (an
// embedded window's view), shown while its tab is selected; a page knows its
// tab, so a window on a page that is not selected counts as not visible (it
// gets commands but no refresh). The coming and the completed change of the
// selection send the two commands the owner sets (none while -1) and go to
// the delegate when one is set (LTabViewFunctions.h). Platform code only.

#include <QTabBar>
#include <QTabWidget>
#include <string>

#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LNativeTypes.h"

class LWindow;

class LCocoaTabViewImpl : public QTabWidget, public LViewTraits {
    Q_OBJECT
public:
    LCocoaTabViewImpl(const QRect& rect, std::int32_t id, LWindow* window, QWidget* parent);

    // A label of null shows none.
    void AddTab(const char* label);
    void AddTab(const char* label, QWidget* page);
    void InsertTab(const char* label, int index);
    void InsertTab(const char* label, QWidget* page, int index);
    void RemoveTab(int index);
    // With a delegate, -1 until the delegate's first selection.
    int GetCurrentTab() const { return delegate_ ? chosen_ : currentIndex(); }
    // An index at or beyond the count selects the last tab; nothing without
    // tabs or when the delegate refuses.
    void SelectTab(int index);
    std::string GetTabLabel(int index) const { return tabText(index).toStdString(); }
    void SetTabLabel(int index, const char* label);
    int Count() const { return count(); }
    int GetTabHeight() const;
    std::int32_t SelectingCmd() const { return selectingCmd_; }
    void SetSelectingCmd(std::int32_t id) { selectingCmd_ = id; }
    std::int32_t SelectedCmd() const { return selectedCmd_; }
    void SetSelectedCmd(std::int32_t id) { selectedCmd_ = id; }

    void SetDelegate(LTabViewDelegate* delegate);
    LTabViewDelegate* Delegate() const { return delegate_; }
    // No tabs and no frame: only the selected page shows.
    void SetTabless(bool tabless);
    bool IsTabless() const { return tabless_; }
    int GetLabelWidth(int index) const;

    // The selection is about to move to the tab.
    void WillSelectTab(int index);

    // Dark: the tab bar and the pane's frame in the dark palette, white
    // labels on grey tabs; the pages keep their own colours.
    void EnableDarkThemeForView(bool on) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Dark: the pane's frame in the tab bar's colours, not the desktop's.
    void paintEvent(QPaintEvent* event) override;

private:
    void DidSelectTab(int index);
    void TakePage(QWidget* page);

    LWindow* window_;
    LTabViewDelegate* delegate_ = nullptr;
    std::int32_t selectingCmd_ = -1;
    std::int32_t selectedCmd_ = -1;
    // The tab the delegate's selection chose (-1: none yet), and whether a
    // selection through SelectTab is under way.
    int chosen_ = -1;
    bool choosing_ = false;
    bool tabless_ = false;
};

