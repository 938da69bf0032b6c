#pragma once
// LCocoaTabViewImpl: the framework's tab control. A tab may carry a page (an
// embedded window's view), shown while its tab is selected; a page knows its
// tab, so a window on a page that is not selected counts as not visible (it
// gets commands but no refresh). The coming and the completed change of the
// selection send the two commands the owner sets (none while -1). Platform
// code only.

#include <QTabBar>
#include <QTabWidget>
#include <string>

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
    int GetCurrentTab() const { return currentIndex(); }
    // An index at or beyond the count selects the last tab; nothing without
    // tabs.
    void SelectTab(int index);
    std::string GetTabLabel(int index) const { return tabText(index).toStdString(); }
    void SetTabLabel(int index, const char* label);
    int Count() const { return count(); }
    int GetTabHeight() const;
    std::int32_t SelectingCmd() const { return selectingCmd_; }
    void SetSelectingCmd(std::int32_t id) { selectingCmd_ = id; }
    std::int32_t SelectedCmd() const { return selectedCmd_; }
    void SetSelectedCmd(std::int32_t id) { selectedCmd_ = id; }

    // The selection is about to move to the tab (from the tab bar's clicks
    // and from SelectTab).
    void WillSelectTab(int index);

    // Dark: the tab bar in the dark palette, white labels on grey tabs; the
    // pages keep their own colours.
    void EnableDarkThemeForView(bool on) override;

private:
    void DidSelectTab(int index);
    void TakePage(QWidget* page);

    LWindow* window_;
    std::int32_t selectingCmd_ = -1;
    std::int32_t selectedCmd_ = -1;
    bool selecting_ = false;
};

// The control functions of tab views (rectangles in points).
LNativeView* LTabViewCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height);
// Inserts the labels (a list ended by null) at indexes 0, 1, 2 ...
void LTabViewInsertTabs(LWindow* window, std::int32_t id, const char* const* labels);
void LTabViewRemoveTab(LWindow* window, std::int32_t id, int index);
int LTabViewGetCount(LWindow* window, std::int32_t id);
