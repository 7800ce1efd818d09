#pragma once
// A .quortheme document as it stands in the file: colours stay text and numbers stay doubles, so a
// document can hold values no theme may have (a colour that is no colour, 17 palette entries, a glow
// of 3). Only ThemeCodec::build judges them; reading judges nothing but the JSON shape.
#include "core/theme/ThemeError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

struct ThemeFile {
    static constexpr qint64 currentSchema = 1;

    // Every member has an initialiser, so designated initialisers may leave any out.
    struct Colors {
        QString background = {};
        std::optional<QString> panel = std::nullopt;
        std::optional<QString> card = std::nullopt;
        QString text = {};
        std::optional<QString> muted = std::nullopt;
        QString accent = {};
        std::optional<QString> accent2 = std::nullopt;
        std::optional<QString> success = std::nullopt;
        std::optional<QString> warning = std::nullopt;
        std::optional<QString> failure = std::nullopt;
        std::optional<QString> hairline = std::nullopt;
        std::optional<QString> cursor = std::nullopt;
        std::optional<QString> selection = std::nullopt;

        bool operator==(const Colors&) const = default;
    };

    struct Effects {
        std::optional<double> glow = std::nullopt;
        std::optional<double> scanlines = std::nullopt;

        bool operator==(const Effects&) const = default;
    };

    struct Prompt {
        std::optional<QString> style = std::nullopt;
        std::optional<QString> path = std::nullopt;
        std::optional<QString> git = std::nullopt;
        std::optional<QString> ok = std::nullopt;
        std::optional<QString> fail = std::nullopt;
        std::optional<QString> muted = std::nullopt;
        // "char" in the file; a keyword in C++.
        std::optional<QString> character = std::nullopt;

        bool operator==(const Prompt&) const = default;
    };

    struct Font {
        std::optional<QString> family = std::nullopt;
        std::optional<double> size = std::nullopt;

        bool operator==(const Font&) const = default;
    };

    // Why a document could not be read; ThemeCodec::decode words it for the user.
    struct ReadFailure {
        enum class Kind {
            wrongType,    // a value of another JSON type than the key needs
            missingField, // a required key is not there
            malformed,    // not JSON at all, or a number the field cannot hold
            other,        // null where a value is required
        };
        Kind kind = Kind::other;
        // Dotted key path ("colors.accent", "ansi[3]"); empty for the document itself.
        QString path;
        QString detail;

        bool operator==(const ReadFailure&) const = default;
    };

    // Declaration order is the order in which a reader takes the keys.
    qint64 schema = currentSchema;
    std::optional<QString> id = std::nullopt;
    QString name = {};
    std::optional<QString> author = std::nullopt;
    Colors colors = {};
    std::optional<Effects> effects = std::nullopt;
    std::optional<QStringList> ansi = std::nullopt;
    std::optional<Prompt> prompt = std::nullopt;
    std::optional<Font> font = std::nullopt;

    bool operator==(const ThemeFile&) const = default;

    // Parses the whole input as JSON, then takes the keys in declaration order; the first failure
    // ends the read. Unknown keys are ignored at every level, and a null optional counts as absent.
    static std::variant<ThemeFile, ReadFailure> read(const QByteArray& bytes);

    // Pretty-printed with two-space indents, " : " between key and value, keys sorted, "/" unescaped
    // and no line feed at the end. Absent optionals are left out. Fails only for a number that is
    // not finite, which JSON cannot hold.
    ThemeResult<QByteArray> toJson() const;
};
