/*
 * Turns the bytes of a JSON theme document into a ThemeFile and a ThemeFile back into bytes,
 * checking the shape and the types but not whether a colour or a size makes sense. read() parses
 * with Qt and then takes one Reader through the root and its sections; the Reader's first failure
 * becomes the result. toJson() builds a tree of Nodes from the fields that are set and has a
 * Writer print it with sorted keys. Both directions keep an absent optional field absent instead
 * of filling in a default.
 */
#include "core/theme/ThemeFile.h"

#include "core/base/Blanks.h"
#include "core/theme/ThemeCodec.h"
#include "core/theme/ThemeNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Failure = ThemeFile::ReadFailure;
using FailureKind = ThemeFile::ReadFailure::Kind;

// ---------------------------------------------------------------------------------------------------
// Reading

QString joinPath(const QString& parent, const QString& key)
{
    // "colors" and "text" give "colors.text"; a top-level key stands alone. Reader and Writer both
    // build their paths here, so a field has the same name in messages from either side.
    return parent.isEmpty() ? key : parent + QLatin1Char('.') + key;
}

QString typeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a Boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QString mismatch(QJsonValue::Type wanted, QJsonValue::Type found)
{
    return QStringLiteral("expected %1, found %2").arg(typeName(wanted), typeName(found));
}

// Where a parser error sits, in the terms of a text editor.
QString position(const QByteArray& bytes, int offset)
{
    // Keeps left() and the column arithmetic inside the input whatever offset the parser reports.
    offset = std::clamp(offset, 0, int(bytes.size()));
    const int line = 1 + int(bytes.left(offset).count('\n'));
    // lastIndexOf() with -1 would search from the end of the input.
    const int lineStart = offset > 0 ? int(bytes.lastIndexOf('\n', offset - 1)) + 1 : 0;
    return QStringLiteral("line %1, column %2").arg(line).arg(offset - lineStart + 1);
}

// Qt's parser only takes an object or an array at the top, and calls anything else an illegal value.
// JSON allows any value there, and a file holding one is of the wrong type, not broken: wrapping the
// input in brackets tells the two apart, since "[" X "]" holds one element exactly when X is one value.
std::optional<QJsonValue> topLevelScalar(QByteArray bytes)
{
    // Qt skips a byte order mark at the very start of its input, but behind the added bracket it
    // would be a syntax error. The bytes are a copy, so the caller's stay whole.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QJsonParseError error{};
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + bytes + ']', &error);
    // Empty input turns into "[]" with no element, and "1,2" into an array of two; neither is a
    // single value, so both count as broken input.
    if (error.error != QJsonParseError::NoError || !wrapped.isArray() || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().at(0);
}

// Walks the document in the format's key order; the first failure is kept and every later step is
// skipped, so only that failure is reported.
class Reader {
public:
    // Once this is set the getters return nothing or an empty value, so what was read is
    // incomplete. read() must look here before it hands out the file.
    std::optional<Failure> failure;

    bool failed() const { return failure.has_value(); }

    void fail(FailureKind kind, const QString& path, const QString& detail)
    {
        if (!failure)
            failure = Failure{kind, path, detail};
    }

    // The value of a key of the wanted type; none when it is absent, null and optional, or on failure.
    std::optional<QJsonValue> take(const QJsonObject& object, const QString& parent, const QString& key,
                                   QJsonValue::Type wanted, bool required)
    {
        if (failed())
            return std::nullopt;
        const QString path = joinPath(parent, key);
        const auto found = object.constFind(key);
        if (found == object.constEnd()) {
            if (required)
                fail(FailureKind::missingField, path, QStringLiteral("no value for \"%1\"").arg(path));
            return std::nullopt;
        }
        const QJsonValue value = found.value();
        // Null is tested before the type: otherwise an optional key set to null would be reported
        // as a wrong type instead of counting as absent.
        if (value.isNull()) {
            if (required)
                fail(FailureKind::other, path,
                     QStringLiteral("\"%1\" is null; expected %2").arg(path, typeName(wanted)));
            return std::nullopt;
        }
        if (value.type() != wanted) {
            fail(FailureKind::wrongType, path, mismatch(wanted, value.type()));
            return std::nullopt;
        }
        return value;
    }

    std::optional<QString> string(const QJsonObject& object, const QString& parent, const char* key,
                                  bool required = false)
    {
        const auto value = take(object, parent, QLatin1String(key), QJsonValue::String, required);
        return value ? std::optional(value->toString()) : std::nullopt;
    }

    QString requiredString(const QJsonObject& object, const QString& parent, const char* key)
    {
        // The empty text on failure is a filler that read() discards along with the file. An empty
        // string in the document looks the same but is no failure here.
        return string(object, parent, key, true).value_or(QString());
    }

    std::optional<double> number(const QJsonObject& object, const QString& parent, const char* key)
    {
        // QJsonValue reports Double for integers as well, so both 1 and 1.5 pass.
        const auto value = take(object, parent, QLatin1String(key), QJsonValue::Double, false);
        return value ? std::optional(value->toDouble()) : std::nullopt;
    }

    std::optional<QJsonObject> object(const QJsonObject& object, const char* key, bool required = false)
    {
        // Sections sit directly under the root, hence the empty parent. An empty section, "{}", is
        // still a value and differs from an absent one.
        const auto value = take(object, QString(), QLatin1String(key), QJsonValue::Object, required);
        return value ? std::optional(value->toObject()) : std::nullopt;
    }

    // Accepts whatever fits in 64 bits and does not judge whether that schema is supported. The 0
    // returned on failure means nothing by itself, since a file may also say 0.
    qint64 schema(const QJsonObject& root)
    {
        const QString path = QStringLiteral("schema");
        const auto value = take(root, QString(), path, QJsonValue::Double, true);
        if (!value)
            return 0;
        // Qt keeps integral literals (1, 1.0, 1e3) as 64-bit integers and everything else as a double.
        if (value->toVariant().typeId() == QMetaType::LongLong)
            return value->toInteger();
        // What gets here was not kept as an integer: 1.5 fails the whole-number test, while 1e19
        // is whole but above 2^63 and fails the range test.
        const double number = value->toDouble();
        const QString got = ThemeNumbers::messageText(number);
        if (std::trunc(number) != number) {
            fail(FailureKind::malformed, path, QStringLiteral("\"schema\" must be a whole number (got %1)").arg(got));
            return 0;
        }
        // 2^63 is exact as a double; every whole double below it fits.
        if (number < -9223372036854775808.0 || number >= 9223372036854775808.0) {
            fail(FailureKind::malformed, path, QStringLiteral("\"schema\" is out of range (got %1)").arg(got));
            return 0;
        }
        // Converting a double outside the range of qint64 is undefined, so this must stay behind
        // the range test.
        return qint64(number);
    }

    std::optional<QStringList> ansi(const QJsonObject& root)
    {
        const QString key = QStringLiteral("ansi");
        const auto value = take(root, QString(), key, QJsonValue::Array, false);
        if (!value)
            return std::nullopt;
        const QJsonArray entries = value->toArray();
        QStringList colours;
        colours.reserve(entries.size());
        // take() finds values by key, so the entries repeat its null and type checks here. Their
        // number and the text in them are not checked.
        for (qsizetype index = 0; index < entries.size(); ++index) {
            const QJsonValue entry = entries.at(index);
            // Counted from 0, so the fourth entry is "ansi[3]".
            const QString path = QStringLiteral("ansi[%1]").arg(index);
            if (entry.isNull()) {
                fail(FailureKind::other, path, QStringLiteral("\"%1\" is null; expected a string").arg(path));
                return std::nullopt;
            }
            if (!entry.isString()) {
                fail(FailureKind::wrongType, path, mismatch(QJsonValue::String, entry.type()));
                return std::nullopt;
            }
            colours.append(entry.toString());
        }
        // An empty array gives an empty list, which differs from the none of a missing key.
        return colours;
    }
};

ThemeFile::Colors readColors(Reader& reader, const QJsonObject& object)
{
    const QString at = QStringLiteral("colors");
    ThemeFile::Colors c;
    // The order of these calls decides what is reported: with both "background" and "accent"
    // missing, the failure names colors.background alone. Three colours are required; the others
    // may be absent.
    c.background = reader.requiredString(object, at, "background");
    c.panel = reader.string(object, at, "panel");
    c.card = reader.string(object, at, "card");
    c.text = reader.requiredString(object, at, "text");
    c.muted = reader.string(object, at, "muted");
    c.accent = reader.requiredString(object, at, "accent");
    c.accent2 = reader.string(object, at, "accent2");
    c.success = reader.string(object, at, "success");
    c.warning = reader.string(object, at, "warning");
    c.failure = reader.string(object, at, "failure");
    c.hairline = reader.string(object, at, "hairline");
    c.cursor = reader.string(object, at, "cursor");
    c.selection = reader.string(object, at, "selection");
    return c;
}

ThemeFile::Prompt readPrompt(Reader& reader, const QJsonObject& object)
{
    const QString at = QStringLiteral("prompt");
    ThemeFile::Prompt p;
    // No prompt key is required, so "prompt": {} is accepted and leaves each member unset.
    p.style = reader.string(object, at, "style");
    p.path = reader.string(object, at, "path");
    p.git = reader.string(object, at, "git");
    p.ok = reader.string(object, at, "ok");
    p.fail = reader.string(object, at, "fail");
    p.muted = reader.string(object, at, "muted");
    // The key is "char", which C++ reserves, so the member has another name. toJson() must write
    // the same key.
    p.character = reader.string(object, at, "char");
    return p;
}

// ---------------------------------------------------------------------------------------------------
// Writing

// Just enough of a JSON tree to print every object with its keys sorted.
struct Node {
    enum class Type { string, number, integer, array, object };
    // A plain Node is an object, so sections are filled with set() straight away; the other kinds
    // come from the of...() functions. The type tells which of the members below holds the
    // content.
    Type type = Type::object;
    QString text;
    double number = 0;
    // Kept apart from number because a double holds whole numbers exactly only up to 2^53, and
    // schema may be any 64-bit value.
    qint64 integer = 0;
    std::vector<Node> items;
    // An object's members as two parallel lists (a pair would need Node complete here).
    std::vector<QString> keys;
    // values[i] belongs to keys[i]; set() appends to both, and nothing may reorder one without the
    // other.
    std::vector<Node> values;

    static Node ofString(QString text)
    {
        Node node;
        node.type = Type::string;
        node.text = std::move(text);
        return node;
    }
    static Node ofNumber(double number)
    {
        Node node;
        node.type = Type::number;
        node.number = number;
        return node;
    }
    static Node ofInteger(qint64 integer)
    {
        Node node;
        node.type = Type::integer;
        node.integer = integer;
        return node;
    }
    static Node ofStrings(const QStringList& texts)
    {
        Node node;
        node.type = Type::array;
        for (const QString& text : texts)
            node.items.push_back(ofString(text));
        return node;
    }

    // Does not look for an earlier member of the same name: setting a key twice would print it
    // twice.
    void set(const char* key, Node value)
    {
        keys.push_back(QString::fromLatin1(key));
        values.push_back(std::move(value));
    }
    // An unset value adds no key at all, so the file holds no null for it.
    void set(const char* key, const std::optional<QString>& value)
    {
        if (value)
            set(key, ofString(*value));
    }
    void set(const char* key, const std::optional<double>& value)
    {
        if (value)
            set(key, ofNumber(*value));
    }
};

void appendHex4(QByteArray& out, char16_t unit)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(unit >> shift) & 0xF];
}

// Quotation mark, backslash and control characters are escaped, "/" is not, and everything else is
// UTF-8. A lone surrogate (a name read from "\ud800") has no UTF-8 form and is kept as its escape, so
// the file reads back to the same text. So is U+FEFF: the JSON reader drops it from a string's start.
void appendString(QByteArray& out, const QString& text)
{
    out += '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        // The two halves of a pair must be converted together, as neither has a UTF-8 form alone.
        // A high half at the very end fails the size test and is escaped below.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.mid(i, 2).toUtf8();
            // Steps over the low half, which has been written already.
            ++i;
            continue;
        }
        if (QChar::isSurrogate(unit)) {
            appendHex4(out, unit);
            continue;
        }
        // Inside this switch, continue moves on to the next character; the default case leaves it
        // for the test below.
        switch (unit) {
        case u'"':
            out += "\\\"";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'\b':
            out += "\\b";
            continue;
        case u'\f':
            out += "\\f";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        // JSON demands an escape only below U+0020. U+007F to U+009F are control characters too,
        // which would be invisible in a text editor.
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0xFEFF)
            appendHex4(out, unit);
        else
            out += QString(QChar(unit)).toUtf8();
    }
    out += '"';
}

class Writer {
public:
    QByteArray out;
    // The first number that could not be written. Printing goes on after it, so out is then no
    // valid document and must be dropped.
    std::optional<ThemeError> error;

    // Prints the node from the current position, with no indentation or line feed of its own
    // around it, so a nested object can open on its key's line. The path serves error messages
    // only.
    void write(const Node& node, int depth, const QString& path)
    {
        switch (node.type) {
        case Node::Type::string:
            appendString(out, node.text);
            return;
        case Node::Type::integer:
            out += QByteArray::number(node.integer);
            return;
        case Node::Type::number:
            if (const auto text = ThemeNumbers::jsonText(node.number)) {
                out += *text;
            } else if (!error) {
                // Objects are walked in sorted order, so when both the glow and the font size
                // cannot be written, the message names effects.glow.
                error = ThemeError(QStringLiteral("Could not write theme: %1 is %2, which JSON cannot hold")
                                       .arg(path, ThemeNumbers::messageText(node.number)));
            }
            return;
        case Node::Type::array:
            writeArray(node, depth, path);
            return;
        case Node::Type::object:
            writeObject(node, depth, path);
            return;
        }
    }

private:
    void indent(int depth) { out.append(QByteArray(2 * depth, ' ')); }

    void writeArray(const Node& node, int depth, const QString& path)
    {
        if (node.items.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            indent(depth + 1);
            write(node.items[i], depth + 1, QStringLiteral("%1[%2]").arg(path, QString::number(i)));
            // JSON allows no comma after the last entry.
            out += i + 1 < node.items.size() ? ",\n" : "\n";
        }
        indent(depth);
        out += ']';
    }

    void writeObject(const Node& node, int depth, const QString& path)
    {
        if (node.keys.empty()) {
            out += "{}";
            return;
        }
        // Sorts positions instead of the members, so keys and values stay paired and the node
        // stays untouched. Members set as schema, id, name give the order 1, 2, 0 and print as id,
        // name, schema.
        std::vector<std::size_t> order(node.keys.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // QString's < compares UTF-16 units and ignores the locale, so the same theme gives the
        // same order on every machine.
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return node.keys[a] < node.keys[b]; });
        out += "{\n";
        for (std::size_t i = 0; i < order.size(); ++i) {
            const QString& key = node.keys[order[i]];
            indent(depth + 1);
            appendString(out, key);
            out += " : ";
            write(node.values[order[i]], depth + 1, joinPath(path, key));
            out += i + 1 < order.size() ? ",\n" : "\n";
        }
        // The closing brace lines up with the line that opened the object. For the root it ends
        // the output, with no line feed after it.
        indent(depth);
        out += '}';
    }
};

} // namespace

std::variant<ThemeFile, ThemeFile::ReadFailure> ThemeFile::read(const QByteArray& bytes)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Must come before the malformed answers below: Qt reports an error for a bare 42 as well,
        // but that file is valid JSON of the wrong type.
        if (const auto scalar = topLevelScalar(bytes)) {
            if (scalar->isNull())
                return Failure{FailureKind::other, QString(),
                               QStringLiteral("the document is null; expected an object")};
            return Failure{FailureKind::wrongType, QString(), mismatch(QJsonValue::Object, scalar->type())};
        }
        // Blank input also reaches this point, because topLevelScalar() finds no element in it; a
        // line and column would not help there.
        if (bytes.trimmed().isEmpty())
            return Failure{FailureKind::malformed, QString(), QStringLiteral("the file is empty")};
        return Failure{FailureKind::malformed, QString(),
                       QStringLiteral("%1 (%2)").arg(parseError.errorString(), position(bytes, parseError.offset))};
    }
    // A document parsed without error has an object or an array at the top, so the type found can
    // be named without asking.
    if (!document.isObject())
        return Failure{FailureKind::wrongType, QString(), mismatch(QJsonValue::Object, QJsonValue::Array)};

    const QJsonObject root = document.object();
    Reader reader;
    ThemeFile file;
    // The reads run in the order in which problems are to be found: a file without a name and with
    // a bad font size is told about the name.
    file.schema = reader.schema(root);
    file.id = reader.string(root, QString(), "id");
    // The name is the one text changed while reading; the others are kept as they stand in the
    // file.
    file.name = trimmedBlanks(reader.requiredString(root, QString(), "name"));
    file.author = reader.string(root, QString(), "author");
    if (const auto colors = reader.object(root, "colors", true))
        file.colors = readColors(reader, *colors);
    if (const auto effects = reader.object(root, "effects")) {
        const QString at = QStringLiteral("effects");
        // Braces evaluate their items from left to right, so glow is checked before scanlines; the
        // font below relies on the same rule.
        file.effects = Effects{reader.number(*effects, at, "glow"), reader.number(*effects, at, "scanlines")};
    }
    file.ansi = reader.ansi(root);
    if (const auto prompt = reader.object(root, "prompt"))
        file.prompt = readPrompt(reader, *prompt);
    if (const auto font = reader.object(root, "font")) {
        const QString at = QStringLiteral("font");
        file.font = Font{reader.string(*font, at, "family"), reader.number(*font, at, "size")};
    }
    // One test at the end is enough, since a read after a failure does nothing and cannot replace
    // it.
    if (reader.failure)
        return *reader.failure;
    return file;
}

ThemeResult<QByteArray> ThemeFile::toJson() const
{
    Node colorsNode;
    // The required texts go in through ofString() and are written even when empty; the optional
    // ones use the overload that skips unset values. The order of the calls does not matter, as
    // the Writer sorts the keys.
    colorsNode.set("background", Node::ofString(colors.background));
    colorsNode.set("panel", colors.panel);
    colorsNode.set("card", colors.card);
    colorsNode.set("text", Node::ofString(colors.text));
    colorsNode.set("muted", colors.muted);
    colorsNode.set("accent", Node::ofString(colors.accent));
    colorsNode.set("accent2", colors.accent2);
    colorsNode.set("success", colors.success);
    colorsNode.set("warning", colors.warning);
    colorsNode.set("failure", colors.failure);
    colorsNode.set("hairline", colors.hairline);
    colorsNode.set("cursor", colors.cursor);
    colorsNode.set("selection", colors.selection);

    Node root;
    root.set("schema", Node::ofInteger(schema));
    root.set("id", id);
    root.set("name", Node::ofString(name));
    root.set("author", author);
    root.set("colors", std::move(colorsNode));
    // A section that is present but has nothing set is written as {}, while an absent one leaves
    // no key, so read() can tell the two apart again.
    if (effects) {
        Node node;
        node.set("glow", effects->glow);
        node.set("scanlines", effects->scanlines);
        root.set("effects", std::move(node));
    }
    if (ansi)
        root.set("ansi", Node::ofStrings(*ansi));
    if (prompt) {
        Node node;
        node.set("style", prompt->style);
        node.set("path", prompt->path);
        node.set("git", prompt->git);
        node.set("ok", prompt->ok);
        node.set("fail", prompt->fail);
        node.set("muted", prompt->muted);
        node.set("char", prompt->character);
        root.set("prompt", std::move(node));
    }
    if (font) {
        Node node;
        node.set("family", font->family);
        node.set("size", font->size);
        root.set("font", std::move(node));
    }

    Writer writer;
    // The empty path keeps top-level names free of a leading dot.
    writer.write(root, 0, QString());
    if (writer.error)
        return *writer.error;
    return writer.out;
}
