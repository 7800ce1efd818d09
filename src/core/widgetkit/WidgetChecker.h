#pragma once
// The pieces every kind's settings check is made of: the option check each kind gets, the numeric rule and
// the list rules. A kind's own check (given with its rules) runs on one of these and leaves at most one
// message per key. Blank values are never wrong (they mean the default); the settings are never changed.
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetSetting.h"
#include "core/widgetkit/WidgetValidation.h"

#include <QList>
#include <QString>
#include <QStringList>

class WidgetChecker {
public:
    // What a numeric field must also be, beyond lying in its range.
    enum class Whole { none, int64, uint16 };

    explicit WidgetChecker(const WidgetConfig& config) : m_config(config) {}

    WidgetValidation::Messages messages() const { return m_messages; }

    // The value under the key, without surrounding blanks.
    QString field(const QString& key) const;

    // "Choose one of: …" for each non-blank field of the schema with options that holds none of them.
    void options(const QList<WidgetSetting>& schema);

    // Writes over whatever the option check left for the key: a number in range is accepted even when it
    // is not one of the preset options. With unitSuffix a trailing "s" (seconds) is allowed.
    void numeric(const QString& key, WidgetValidation::ClosedRange range, const QString& label,
                 Whole whole = Whole::none, bool unitSuffix = false);
    // numeric() for a whole number whose example, when the text is no number, is whole too ("e.g. 15",
    // not "e.g. 15.0", which the same check would then refuse).
    void wholeNumeric(const QString& key, WidgetValidation::ClosedRange range, const QString& label, Whole whole);

    void set(const QString& key, const QString& message) { m_messages.insert(key, message); }
    bool has(const QString& key) const { return m_messages.contains(key); }

    // The first item of a comma-separated list that fails `accept` gets the message "<"item"><suffix>".
    bool hostList(const QString& key, bool (*accept)(const QString&), const QString& suffix);

    // The first piece over the limit (in characters) gets the message.
    bool pieceLengths(const QString& key, const QStringList& pieces, qsizetype limit, const QString& message);

    static QString quoted(const QString& text);
    // The non-empty pieces between "|" separators, as typed.
    static QStringList barSeparated(const QString& text);
    // The same pieces without surrounding blanks; pieces left empty are dropped.
    static QStringList trimmedPieces(const QString& text);

private:
    const WidgetConfig& m_config;
    WidgetValidation::Messages m_messages;
};
