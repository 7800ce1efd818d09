/*
 * Turns a widget's raw text settings into bounded values in one pass of the constructor. Each
 * setting is read with a fallback text, and a number field is overwritten only when its text
 * passes the checks, so bad input leaves the member's default in place. Feed pieces go through
 * validity, duplicate and limit checks in that order.
 */
#include "core/chat/WireConfig.h"

#include <QRegularExpression>
#include <cmath>

WireConfig::WireConfig(const WidgetConfig& config)
{
    mode = value(config, modeKey, QStringLiteral("lore")) == QLatin1String("feeds") ? QStringLiteral("feeds")
                                                                                    : QStringLiteral("lore");

    // toLongLong alone ignores surrounding spaces; the pattern does not. " 20" keeps the default
    // 30, while "5" becomes 15 and "999" becomes 240.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QString interval = value(config, intervalKey, QStringLiteral("30"));
    bool ok = false;
    const qlonglong minutes = interval.toLongLong(&ok);
    if (integer.match(interval).hasMatch() && ok)
        intervalMinutes = int(std::clamp<qlonglong>(minutes, 15, 240));

    // A decimal comma reads as the settings form accepts it.
    const QString speedText = value(config, speedKey, QStringLiteral("1")).replace(u',', u'.');
    const double parsed = speedText.toDouble(&ok);
    // fmin prefers a number to NaN, so "nan" ends at 4 instead of slipping past both bounds.
    if (ok && !speedText.isEmpty() && !speedText.front().isSpace() && !speedText.back().isSpace())
        speed = std::fmax(std::fmin(parsed, 4.0), 0.25);

    static const QRegularExpression separators(QStringLiteral("[, \\n]"));
    const QStringList pieces = value(config, feedsKey, QString()).split(separators, Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        const QUrl url(piece, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty() ||
            !url.userName().isEmpty() || !url.password().isEmpty() || url.userInfo().size() > 0) {
            rejected << piece;
            continue;
        }
        // A repeat is dropped before the limit check, so it neither takes a place nor shows up as
        // rejected.
        if (feeds.contains(url))
            continue;
        if (feeds.size() >= maxFeeds) {
            rejected << piece;
            continue;
        }
        feeds << url;
    }
}
