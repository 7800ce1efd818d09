#pragma once
// One page of the in-app help book: an id, a sidebar title and symbol, and its content blocks. Plain
// data without any window code; the help window draws it.
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

struct HelpSection {
    // A key chip and what it does. `keys` is shown as written; `action` may hold inline Markdown.
    struct Shortcut {
        QString keys;
        QString action;
        bool operator==(const Shortcut&) const = default;
    };

    // The four kinds of block. Paragraphs, bullet items and actions may hold inline Markdown; a
    // heading is shown as written.
    struct Text {
        QString text;
        bool operator==(const Text&) const = default;
    };
    struct Bullets {
        QStringList items;
        bool operator==(const Bullets&) const = default;
    };
    struct Shortcuts {
        std::vector<Shortcut> rows;
        bool operator==(const Shortcuts&) const = default;
    };
    struct Heading {
        QString text;
        bool operator==(const Heading&) const = default;
    };
    using Block = std::variant<Text, Bullets, Shortcuts, Heading>;

    QString id;
    QString title;
    QString symbol;
    std::vector<Block> blocks;

    // The title, then each block's lines (a bullet per line, a shortcut as its keys, a space and its
    // action), joined by newlines. Markdown marks stay as written.
    QString plainText() const;

    bool operator==(const HelpSection&) const = default;
};
