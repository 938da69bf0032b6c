#pragma once
// The formatters that decide, key by key, what may be typed into a text
// control: a maximum length, numbers only, or a filter function of the
// portable window. A rejected keystroke leaves the text as it was; the
// number formatters give a message for the bubble shown at the field.
// Lengths count UTF-16 units, so one emoji counts two. Platform code only.

#include <QString>
#include <QValidator>
#include <cstdint>
#include <string>

class LWindow;

// The message of a rejected non-number.
inline constexpr const char* kLOnlyNumberMessage = "You can only type a number here.";

class LTextFormatter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // Whether the proposed text may replace the current one; a rejection may
    // leave a message.
    virtual bool IsPartialStringValid(const QString& proposed, QString* error) const = 0;
    // The message of the last rejection (empty: none).
    const QString& LastError() const { return lastError_; }

    State validate(QString& input, int& pos) const override;

private:
    mutable QString lastError_;
};

// At most a number of UTF-16 units (0: no limit).
class LCocoaTextFieldFormatter : public LTextFormatter {
    Q_OBJECT
public:
    using LTextFormatter::LTextFormatter;
    void SetMaximumTextLength(std::uint64_t length) { maximumTextLength_ = length; }
    std::uint64_t MaximumTextLength() const { return maximumTextLength_; }
    bool IsPartialStringValid(const QString& proposed, QString* error) const override;

private:
    std::uint64_t maximumTextLength_ = 0;
};

// Numbers: whole numbers (a sign alone is allowed while typing) or, in
// decimal style, any text within the limit. Written back with at most the
// maximum fraction digits.
class LNumberValueFormatter : public LTextFormatter {
    Q_OBJECT
public:
    using LTextFormatter::LTextFormatter;
    void SetDecimalFormat(bool decimal) { decimal_ = decimal; }
    bool IsDecimalFormat() const { return decimal_; }
    void SetMaximumTextLength(std::uint64_t length) { maximumTextLength_ = length; }
    std::uint64_t MaximumTextLength() const { return maximumTextLength_; }
    void SetMaximumFractionDigits(int digits) { maximumFractionDigits_ = digits < 0 ? 0 : digits; }
    int MaximumFractionDigits() const { return decimal_ ? maximumFractionDigits_ : 0; }
    void SetMinimumValue(std::int32_t value) { minimumValue_ = value; }
    std::int32_t MinimumValue() const { return minimumValue_; }
    bool IsPartialStringValid(const QString& proposed, QString* error) const override;
    // The last accepted text while typing.
    const QString& PartialString() const { return partial_; }
    void ClearPartialString() { partial_.clear(); }
    // The value as text: rounded to the fraction digits, no trailing zeros.
    QString StringForValue(double value) const;

private:
    bool decimal_ = false;
    int maximumFractionDigits_ = 3;
    std::int32_t minimumValue_ = 0;
    std::uint64_t maximumTextLength_ = 0;
    mutable QString partial_;
};

// The filter function of a portable window decides (no function: nothing
// may change).
using LEditControlFilter = bool (*)(LWindow* window, const char* proposedUtf8);
class LEditControlFormatter : public LTextFormatter {
    Q_OBJECT
public:
    LEditControlFormatter(LEditControlFilter filter, LWindow* window, QObject* parent)
        : LTextFormatter(parent), filter_(filter), window_(window) {}
    bool IsPartialStringValid(const QString& proposed, QString* error) const override;

private:
    LEditControlFilter filter_;
    LWindow* window_;
};

// A combo box's numbers: digits only (a whole unsigned number).
class LCocoaComboBoxNumberFormatter : public LTextFormatter {
    Q_OBJECT
public:
    using LTextFormatter::LTextFormatter;
    bool IsPartialStringValid(const QString& proposed, QString* error) const override;
};

// The number at the start of a text, as text fields read it ("12a" is 12,
// "" and "x" are 0), locale-independent.
double LTextDoubleValue(const QString& text);
