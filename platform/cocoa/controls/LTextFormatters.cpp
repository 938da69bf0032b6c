/*
 * Checks proposed texts for text controls and converts between numbers and text. Qt calls
 * validate, which passes the text to the IsPartialStringValid of the concrete formatter and stores
 * the message of a refusal for LastError. The checks are const, so the message and the number
 * formatter's last accepted text sit in mutable members. StringForValue and LTextDoubleValue do
 * not take part in validation.
 */
#include "platform/cocoa/controls/LTextFormatters.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "graphics/qt/LDisplayText.h"

// Never answers Intermediate, so a half-typed text has to pass the check itself. Acceptance also
// clears the previous message.
QValidator::State LTextFormatter::validate(QString& input, int&) const {
    QString error;
    const bool valid = IsPartialStringValid(input, &error);
    lastError_ = valid ? QString() : error;
    return valid ? Acceptable : Invalid;
}

bool LCocoaTextFieldFormatter::IsPartialStringValid(const QString& proposed, QString*) const {
    return maximumTextLength_ == 0 || static_cast<std::uint64_t>(proposed.size()) <= maximumTextLength_;
}

bool LNumberValueFormatter::IsPartialStringValid(const QString& proposed, QString* error) const {
    if (proposed.isEmpty()) {
        partial_ = proposed;
        return true;
    }
    // Refuses without setting the error, so validate leaves LastError empty for a text that is too
    // long.
    if (maximumTextLength_ != 0 && static_cast<std::uint64_t>(proposed.size()) > maximumTextLength_) return false;
    // A lone minus skips the pattern, which demands a digit; otherwise "-5" could not be typed
    // from the left.
    if (!decimal_ && proposed != QStringLiteral("-")) {
        // One whole number, optionally after blanks and with a sign, and
        // nothing after it.
        static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]+$"));
        if (!integer.match(proposed).hasMatch()) {
            if (error) *error = LDisplayText(kLOnlyNumberMessage);
            return false;
        }
    }
    partial_ = proposed;
    return true;
}

QString LNumberValueFormatter::StringForValue(double value) const {
    const int digits = MaximumFractionDigits();
    char buffer[64];
    // A value whose digits do not fit the 64 characters, such as 1e70, fails here and gives an
    // empty string.
    auto [end, status] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (status != std::errc()) return QString();
    std::string text(buffer, end);
    // With three digits 2.5 arrives as "2.500" and leaves as "2.5". Without the guard on digits, a
    // whole "100" would shrink to "1".
    if (digits > 0) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    // Reached by small negatives: -0.0001 at three digits becomes "-0.000", then "-0".
    if (text == "-0") text = "0";
    return QString::fromStdString(text);
}

bool LEditControlFormatter::IsPartialStringValid(const QString& proposed, QString*) const {
    if (!filter_) return false;
    const QByteArray utf8 = proposed.toUtf8();
    return filter_(window_, utf8.constData());
}

bool LCocoaComboBoxNumberFormatter::IsPartialStringValid(const QString& proposed, QString* error) const {
    if (proposed.isEmpty()) return true;
    static const QRegularExpression digits(QStringLiteral("^\\s*[0-9]+$"));
    if (digits.match(proposed).hasMatch()) {
        // The pattern does not limit the length; the conversion does. 18446744073709551616, one
        // beyond the 64-bit maximum, is refused with the same message.
        bool ok = false;
        proposed.trimmed().toULongLong(&ok);
        if (ok) return true;
    }
    if (error) *error = LDisplayText(kLOnlyNumberMessage);
    return false;
}

double LTextDoubleValue(const QString& text) {
    std::string bytes = text.trimmed().toStdString();
    std::size_t start = 0;
    // from_chars does not accept a leading plus, so it is stepped over.
    if (!bytes.empty() && bytes[0] == '+') start = 1;
    double value = 0;
    auto [end, status] = std::from_chars(bytes.data() + start, bytes.data() + bytes.size(), value);
    (void)end;
    // "1e999" fails as out of range, while "inf" parses and is caught by the finite test; both
    // give 0.
    if (status != std::errc() || !std::isfinite(value)) return 0;
    return value;
}
