#pragma once
// One line of an IRC session's transcript, as the session pane shows it. The text is already cleaned for
// display when the row is made.
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

struct IrcTranscriptRow {
    enum class Kind { system, privmsg, notice, raw };

    QUuid id;
    QDateTime at;
    Kind kind = Kind::system;
    QString text;

    bool operator==(const IrcTranscriptRow&) const = default;

    static QString rawValue(Kind kind)
    {
        switch (kind) {
        case Kind::system:
            return QStringLiteral("system");
        case Kind::privmsg:
            return QStringLiteral("privmsg");
        case Kind::notice:
            return QStringLiteral("notice");
        case Kind::raw:
            return QStringLiteral("raw");
        }
        return {};
    }
    // Exact, case-sensitive: "NOTICE" is no kind.
    static std::optional<Kind> kindFromRawValue(QStringView raw)
    {
        for (const Kind k : {Kind::system, Kind::privmsg, Kind::notice, Kind::raw})
            if (raw == rawValue(k))
                return k;
        return std::nullopt;
    }
};
