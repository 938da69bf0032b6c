#pragma once
// The views around buttons: the radio-button group (a transparent view over
// the window whose radio buttons exclude each other), the titled group box,
// the separator line and the image control. Platform code only.
//
// A radio group covers the whole window view but takes only the clicks that
// land on its own buttons: everything else reaches the controls below it.

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include "graphics/LGuiImage.h"
#include "platform/cocoa/controls/LCocoaWindowContentView.h"
#include "platform/qt/LViewTraits.h"

class LCocoaRadioButtonGroupImpl : public QWidget, public LViewTraits {
    Q_OBJECT
public:
    LCocoaRadioButtonGroupImpl(const QRect& rect, QWidget* parent);

    // Enabling follows the content view's rule over the group's buttons.
    bool IsViewEnabled() const override { return enabler_.Enabled(); }
    void SetViewEnabled(bool enabled) override { enabler_.Set(this, enabled); }
    bool HoldsNestedControls() const override { return true; }

    // The clicks the group takes: the area of its visible buttons.
    void UpdateClickArea();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LSubviewEnabler enabler_;
};

class LCocoaGroupImpl : public QFrame, public LViewTraits {
    Q_OBJECT
public:
    LCocoaGroupImpl(const QRect& rect, const char* title, QWidget* parent);

    // A non-empty title is shown at the top; an empty one shows none.
    void SetTitle(const char* utf8);
    const QString& Title() const { return title_; }

    bool IsViewEnabled() const override { return enabled_; }
    void SetViewEnabled(bool enabled) override;
    bool DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) override;
    void EnableDarkThemeForView(bool) override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    bool enabled_ = true;
};

class LCocoaSeparatorImpl : public QFrame, public LViewTraits {
    Q_OBJECT
public:
    LCocoaSeparatorImpl(const QRect& rect, QWidget* parent);

    bool DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) override;
    void EnableDarkThemeForView(bool) override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LCocoaImageControlImpl : public QLabel, public LViewTraits {
    Q_OBJECT
public:
    LCocoaImageControlImpl(const QRect& rect, QWidget* parent);

    // The picture scaled proportionally into the view; a view of no width or
    // height takes the picture's size.
    void SetImageWithResourceID(int number);
    void SetImageWithResourceName(const char* name);
    void SetImageWithResourceImage(const LGuiCocoaImage& image);
    const LGuiCocoaImage& Image() const { return image_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LGuiCocoaImage image_;
};
