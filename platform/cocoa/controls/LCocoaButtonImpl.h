#pragma once
// LCocoaButtonImpl: the framework's button, one widget for every kind (push,
// check button, cool button, check box, radio, help, disclosure triangle),
// painted with the style's primitives of its kind and drawn by the dark
// painter in the dark theme. Its tag is its control id. Platform code only.
//
// Commands: a click sends the up command (the id, unless changed); a button
// with a down command sends that on press and the up command on release,
// wherever the mouse is released. A click that ends outside a plain button
// sends nothing.
//
// A button may be painted by an LCoolButtonContainer of the window instead.

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/LGuiImage.h"
#include "platform/cocoa/controls/LDarkPainters.h"
#include "platform/qt/LViewTraits.h"

class LPaintContext;
class LWindow;
struct LWindowLife;

// The portable painter of owner-drawn buttons: draws the button with the id.
class LCoolButtonContainer {
public:
    virtual ~LCoolButtonContainer() = default;
    virtual void DrawButton(LPaintContext& context, std::int32_t id) = 0;
    LWindow* window = nullptr;
};

// The button types and bezel styles the kinds are made of.
enum : int {
    kLButtonTypeMomentaryLight = 0,
    kLButtonTypePushOnPushOff = 1,
    kLButtonTypeSwitch = 3,
    kLButtonTypeRadio = 4,
    kLButtonTypeOnOff = 6,
    kLButtonTypeMomentaryPushIn = 7,
};
enum : int {
    kLBezelRounded = 1,
    kLBezelRegularSquare = 2,
    kLBezelDisclosure = 5,
    kLBezelHelpButton = 9,
};
// Where the image sits against the title.
enum : int {
    kLImageNone = 0,
    kLImageOnly = 1,
    kLImageLeft = 2,
    kLImageRight = 3,
    kLImageBelow = 4,
    kLImageAbove = 5,
};

class LCocoaButtonImpl : public QAbstractButton, public LViewTraits {
    Q_OBJECT
public:
    LCocoaButtonImpl(const QRect& rect, LWindow* window, QWidget* parent);
    ~LCocoaButtonImpl() override;

    // Off-screen buttons for the layout table, of the cool or check kind.
    static LCocoaButtonImpl* CoolButton(std::int32_t id, LWindow* window, QWidget* parent);
    static LCocoaButtonImpl* CheckButton(std::int32_t id, LWindow* window, QWidget* parent);
    // A radio button in the group view.
    static LCocoaButtonImpl* RadioButton(std::int32_t id, const QRect& rect, LWindow* window, const char* text,
                                         QWidget* group);

    // The window while it exists: the button can outlive the window object
    // and still be painted.
    LWindow* KestWindow() const;

    // Tag and up command.
    void SetID(std::int32_t id);
    // -1 is ignored while no down command is set.
    void SetCommandUp(std::int32_t id);
    void SetCommandDown(std::int32_t id);
    std::int32_t CommandUp() const;
    std::int32_t CommandDown() const;

    void SetTypePushButton();
    void SetTypeCheckButton();
    void SetTypeCoolButton();
    void SetTypeCheckBox();
    void SetTypeRadioButton();
    void SetTypeHelpButton();
    void SetTypeDisclosureTriangle();
    bool IsTypePushButton() const { return type_ == kLButtonTypeMomentaryLight && bezel_ == kLBezelRounded; }
    bool IsTypeCheckButton() const { return type_ == kLButtonTypePushOnPushOff; }
    bool IsTypeCoolButton() const { return type_ == kLButtonTypeMomentaryPushIn; }
    bool IsTypeCheckBox() const { return type_ == kLButtonTypeSwitch; }
    bool IsTypeRadioButton() const { return type_ == kLButtonTypeRadio; }
    bool IsTypeHelpButton() const;
    bool IsTypeDisclosureTriangle() const { return type_ == kLButtonTypeOnOff && bezel_ == kLBezelDisclosure; }
    int ButtonType() const { return type_; }
    int BezelStyle() const { return bezel_; }

    void SetText(const char* utf8);
    // The title as UTF-8 into a buffer of 4,096 bytes (cut, always ended).
    void GetText(char* buffer) const;
    std::string GetLWindowText() const override;
    void SetLWindowText(const char* text) override { SetText(text); }

    void SetTextAlignmentLeft() { alignment_ = 0; update(); }
    int TextAlignment() const { return alignment_; }
    void SetTextBelowImage() { SetImagePosition(kLImageAbove); }
    void SetTextLeftOfImage() { SetImagePosition(kLImageRight); }
    void SetImagePosition(int position) { imagePosition_ = position; update(); }
    int ImagePosition() const { return imagePosition_; }
    // The numbered or named picture of the resources; a missing one leaves
    // no image.
    void SetImageWithResourceID(int number);
    void SetImageWithResourceName(const char* name);
    const LGuiCocoaImage& Image() const { return image_; }

    // The title colour (invalid: the style's).
    void SetTextColor(const QColor& color) { textColor_ = color; update(); }
    QColor TextColor() const { return textColor_; }
    // A check button's title is blue while it is on.
    void UpdateCheckTypeTextColor();

    // 0 off, 1 on, -1 mixed.
    int State() const { return mixed_ ? -1 : (isChecked() ? 1 : 0); }
    void SetState(int state);
    void SetAllowsMixedState(bool allows) { allowsMixed_ = allows; }

    // The key that clicks the button: "\r" the default button, "\033" cancel.
    void SetKeyEquivalent(const char* key);
    const std::string& KeyEquivalent() const { return keyEquivalent_; }

    bool IsDown() const { return down_ && IsTypeCheckButton(); }
    void SetDown(bool down) { down_ = down; update(); }

    void HandleCustomDrawWith(LCoolButtonContainer* container);
    bool IsCustomDraw() const { return customDraw_; }
    // A bordered button can show its bezel only while the mouse is over it.
    void SetShowsBorderOnlyWhileMouseInside(bool on) { borderOnlyOnHover_ = on; update(); }
    bool ShowsBorderOnlyWhileMouseInside() const { return borderOnlyOnHover_; }

    QWidget* RadioButtonGroup() const override { return radioGroup_; }
    void SetRadioButtonGroup(QWidget* group) { radioGroup_ = group; }

    // Sending: nothing while disabled.
    void SendCommandUp();
    void SendCommandDown();

    bool IsViewEnabled() const override { return isEnabled(); }
    void SetViewEnabled(bool enabled) override { setEnabled(enabled); }
    void EnableDarkThemeForView(bool on) override;
    bool DrawRectDarkTheme(QPainter& painter, const LRectangle& bounds) override;

    QSize sizeHint() const override;
    // Points the button needs to show its whole title beside its image, as
    // it paints them (the title alone gives the size hint's width).
    int FittingWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    void SetKind(int type, int bezel);
    void HandleClick();
    void PaintLight(QPainter& painter);
    void PaintCustom(QPainter& painter, const QRect& dirty);
    LDarkButtonKind DarkKind() const;

    std::shared_ptr<LWindowLife> windowLife_;
    LCoolButtonContainer* container_ = nullptr;
    bool customDraw_ = false;
    bool down_ = false;
    bool mixed_ = false;
    bool allowsMixed_ = false;
    bool tracking_ = false;
    bool hovered_ = false;
    bool borderOnlyOnHover_ = false;
    int type_ = kLButtonTypeMomentaryLight;
    int bezel_ = kLBezelRounded;
    int alignment_ = 2;
    int imagePosition_ = kLImageNone;
    QColor textColor_;
    std::string keyEquivalent_;
    LGuiCocoaImage image_;
    QPointer<QWidget> radioGroup_;
    QPointer<QObject> shortcut_;
    LDarkButtonPainter darkPainter_;
};
