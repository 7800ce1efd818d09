#pragma once
// The numeric rule and number texts of the settings checks (each kind's check is in its WidgetRules row).
#include <QMap>
#include <QString>
#include <QStringView>
#include <optional>

namespace WidgetValidation {

struct ClosedRange {
    double lower = 0;
    double upper = 0;
};

// Setting key to message; empty when the settings may be stored.
using Messages = QMap<QString, QString>;

// The numeric rule on a trimmed, non-blank text (a decimal comma is accepted): nothing when the number
// lies within the range, else "<label> must be a number (e.g. 0.5)" (a whole-number field's example is
// whole: "e.g. 0") or "<label> must be between 0.5 and 10 — got 12", quoting the text as typed.
std::optional<QString> num(const QString& text, ClosedRange range, const QString& label, bool whole = false);

// A number for messages and option lists: whole values without a fraction ("10", "-90"), others in the
// shortest form that reads back the same ("0.5"); values beyond the 64-bit range, infinities and NaN in a
// general form ("1e+20", "inf").
QString fmt(double value);

// A plain decimal number: optional sign, digits with an optional fraction, optional exponent; ASCII
// only, read the same whatever the user's locale. "inf", "nan", hex and blanks are not numbers. Too
// large a magnitude reads as an infinity.
std::optional<double> readNumber(QStringView text);

} // namespace WidgetValidation
