#pragma once
// Text rules for links in the terminal: URLs found in plain text, OSC 8 parameters, OSC 7 locations.
#include <QMap>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace Links {

// A URL found in a line, as [from, to) in UTF-16 units of the line.
struct Span {
    qsizetype from = 0;
    qsizetype to = 0;
    QString url;
    bool operator==(const Span&) const = default;
};

// URLs with the schemes http, https, file and mailto. Trailing sentence punctuation and an unmatched
// closing bracket are not part of the URL.
std::vector<Span> findUrls(const QString& line);

// The URL covering position `index` of the line, if any.
std::optional<Span> urlAt(const QString& line, qsizetype index);

// OSC 8 parameters "key=value:key=value" as a map; pieces without "=" are ignored.
QMap<QString, QString> parseParams(std::string_view params);

} // namespace Links
