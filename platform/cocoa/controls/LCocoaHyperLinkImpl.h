#pragma once
// LCocoaHyperLinkImpl: a label that opens its URL through the program's URL
// opener when clicked, or sends its id as a command when it has none. Link
// colours follow the theme and the enabled state; a disabled link ignores
// clicks but still ends text editing in the window. Platform code only.

#include <QColor>
#include <QLabel>
#include <memory>
#include <string>

#include "platform/qt/LViewTraits.h"

class LWindow;
struct LWindowLife;

// The URL of a text: the text itself when it is a valid URL, else the text
// with the characters a URL cannot hold percent-escaped (UTF-8); empty when
// even that is no URL.
std::string MakeURLFromString(const char* utf8);

class LCocoaHyperLinkImpl : public QLabel, public LViewTraits {
    Q_OBJECT
public:
    LCocoaHyperLinkImpl(const QRect& rect, LWindow* window, QWidget* parent);
    static LCocoaHyperLinkImpl* HyperLinkWithString(const char* text, const QRect& rect, LWindow* window,
                                                    QWidget* parent);

    // The window while it exists: the toolkit deletes a window's widgets
    // after the window object, and a switch of the look may still reach them.
    LWindow* KestWindow() const;
    void SetKestWindow(LWindow* window);
    void SetURL(const char* utf8);
    const std::string& URL() const { return url_; }
    void SetText(const char* utf8);
    std::string GetLWindowText() const override { return text().toStdString(); }
    void SetLWindowText(const char* text) override { SetText(text); }
    void SetColor(const QColor& color);
    QColor Color() const { return color_; }
    // Applies at the next text update.
    void SetUnderLine(bool underline) { underline_ = underline; }
    bool IsUnderlined() const { return underlineShown_; }
    void UpdateText();
    void UpdateTextNormal();
    void SetTextAlignment(int alignment);

    bool IsViewEnabled() const override { return enabled_; }
    void SetViewEnabled(bool enabled) override;
    void EnableDarkThemeForView(bool) override { SetColor(TableColor()); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor TableColor() const;

    std::shared_ptr<LWindowLife> windowLife_;
    std::string url_;
    QColor color_;
    bool underline_ = true;
    bool underlineShown_ = false;
    bool enabled_ = true;
    int alignment_ = 0;
};
