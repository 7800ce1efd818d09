#pragma once
// A command that the `quor` shell command sends over the private control channel, already validated.
#include <QString>
#include <optional>

struct QuorCommand {
    enum class Kind { theme, prompt, widget, snap, tabName, hack, drawer, clear };

    explicit QuorCommand(Kind kind = Kind::clear) : kind(kind) {}

    Kind kind;
    QString text;                // theme: the theme's name; prompt: "mine", "keep", "auto" or a style name
    qint64 slot = 0;             // widget: the drawer slot, 0 to 4
    QString widgetKind;          // widget: the kind's id as sent; the drawer refuses one it does not list
    QString path;                // snap: absolute ".png" path
    std::optional<QString> name; // tabName: the manual name; none clears it

    static QuorCommand theme(const QString& name);
    static QuorCommand prompt(const QString& style);
    static QuorCommand widget(qint64 slot, const QString& kind);
    static QuorCommand snap(const QString& path);
    static QuorCommand tabName(const std::optional<QString>& name);
    static QuorCommand hack() { return QuorCommand(Kind::hack); }
    static QuorCommand drawer() { return QuorCommand(Kind::drawer); }
    static QuorCommand clear() { return QuorCommand(Kind::clear); }

    // Equal when the kind and that kind's payload are equal; fields another kind uses do not count.
    bool operator==(const QuorCommand& other) const;
};
