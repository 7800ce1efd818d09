/*
 * Lists listening TCP ports by choosing a tool and parsing what it printed; running it is left to
 * the caller. command() prefers lsof to ss, and parse() must get the same Tool together with the
 * Output of that run. Both parsers end in finish(), so their rows are de-duplicated and sorted
 * alike, and a failed run goes through unavailable() to become a problem text. An available list
 * without rows therefore means that nothing was found. The lsof path also reads /proc, to complete
 * names that lsof cut.
 */
#include "core/system/PortWatch.h"

#include "core/base/OutsideText.h"
#include "core/base/Run.h"
#include "core/base/StrictDecode.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace PortWatch {

namespace {

QStringList fields(const QString& line)
{
    return line.split(u' ', Qt::SkipEmptyParts);
}

QString firstLine(const QString& text)
{
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return {};
}

PortList unavailable(const Output& run, const QString& tool)
{
    PortList list;
    // The time-out comes first, since whatever the tool printed before it was stopped would
    // otherwise pass for its error message.
    if (run.timedOut)
        list.problem = tool + QStringLiteral(" timed out");
    else if (const QString line = firstLine(run.out); !line.isEmpty())
        list.problem = line;
    else
        list.problem = tool + QStringLiteral(" failed");
    return list;
}

// A process names itself: shown cleaned, and one that cleans to nothing keeps its row.
QString shownName(const QString& name)
{
    const QString shown = OutsideText::clean(name);
    return shown.isEmpty() ? QStringLiteral("?") : shown;
}

// The byte of lsof's backslash escape "\\" + `c`; 0 for none.
char escapedByte(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
        return '\\';
    case u'b':
        return '\b';
    case u'f':
        return '\f';
    case u'n':
        return '\n';
    case u'r':
        return '\r';
    case u't':
        return '\t';
    default:
        return 0;
    }
}

// The name the kernel keeps for process `pid`, whole (up to 15 bytes); empty when it cannot be read.
QByteArray kernelName(const QString& pid)
{
    // The pid becomes part of a path, so anything that is not a number is refused before a file is
    // opened.
    bool numeric = false;
    pid.toLongLong(&numeric);
    if (!numeric)
        return {};
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray name = file.read(64);
    // The kernel adds one newline; just that one goes, so a newline in the name itself survives.
    if (name.endsWith('\n'))
        name.chop(1);
    return name;
}

// The bytes lsof's escaped command field stands for.
QByteArray lsofBytes(const QString& field)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        const QChar next = i + 1 < field.size() ? field[i + 1] : QChar();
        // Both hex digits are required: "\x20" becomes the byte 0x20, while a cut "\x2" falls
        // through to the last branch and is copied as it stands.
        if (c == u'\\' && next == u'x' && i + 3 < field.size() && StrictDecode::hexDigit(field[i + 2]) >= 0 &&
            StrictDecode::hexDigit(field[i + 3]) >= 0) {
            bytes += char(StrictDecode::hexDigit(field[i + 2]) * 16 + StrictDecode::hexDigit(field[i + 3]));
            i += 3;
        } else if (const char escaped = c == u'\\' ? escapedByte(next) : 0) {
            bytes += escaped;
            ++i;
        } else if (c == u'^' && next.unicode() >= 0x40 && next.unicode() <= 0x5F) {
            // Caret notation for control bytes: in "^[" the bracket is 0x5B, and 0x5B - 0x40 gives
            // 0x1B, the escape character.
            bytes += char(next.unicode() - 0x40);
            ++i;
        } else if (c == u'^' && next == u'?') {
            bytes += char(0x7F);
            ++i;
        } else {
            // A surrogate pair is converted as one, because neither half alone has a valid UTF-8
            // form.
            const qsizetype length = c.isHighSurrogate() && next.isLowSurrogate() ? 2 : 1;
            bytes += QStringView(field).mid(i, length).toUtf8();
            i += length - 1;
        }
    }
    return bytes;
}

} // namespace

QString lsofName(const QString& field)
{
    QByteArray bytes = lsofBytes(field);
    // lsof cuts a name after a few columns, maybe inside a character: the piece left of it is no text.
    qsizetype end = bytes.size();
    qsizetype lead = end;
    // Steps back over continuation bytes (10xxxxxx), so that bytes[lead - 1] is the byte that
    // starts the last character.
    while (lead > 0 && lead > end - 4 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const auto first = static_cast<unsigned char>(bytes[lead - 1]);
        const qsizetype need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        // For "a" followed by E2 80, lead ends at 2 and E2 needs three bytes, but only 3 - 1 = 2
        // are there, so the text is cut back to "a".
        if (end - (lead - 1) < need)
            bytes.truncate(lead - 1);
    }
    return shownName(QString::fromUtf8(bytes));
}

QString lsofName(const QString& field, const QByteArray& whole)
{
    // lsof keeps nine columns of its escaped text, and never splits an escape of four: a shorter field
    // is the whole name. A longer one is cut, and the kernel's copy is whole where it begins the same.
    constexpr qsizetype uncut = 9 - 4;
    // Compared as decoded bytes, so a character cut in two still matches. "Web\x20Co" decodes to
    // "Web Co", and a kernel name "Web Content" replaces it. If the kernel's copy is empty or
    // begins otherwise, the field itself is used.
    if (field.size() > uncut && whole.size() > 0 && whole.startsWith(lsofBytes(field)))
        return shownName(QString::fromUtf8(whole));
    return lsofName(field);
}

Command lsofCommand(const QString& path)
{
    // -n and -P keep addresses and ports numeric, which also spares lsof slow name lookups.
    return {Tool::lsof, path, {QStringLiteral("-nP"), QStringLiteral("-iTCP"), QStringLiteral("-sTCP:LISTEN")}, 6};
}

Command ssCommand(const QString& path)
{
    // -H leaves out the header line, -l, -t and -n ask for listening TCP sockets in numbers, and
    // -p adds the process that fromSs needs.
    return {Tool::ss, path, {QStringLiteral("-Hltnp")}, 6};
}

std::optional<Command> command()
{
    if (const auto lsof = Run::which({QStringLiteral("/usr/bin/lsof"), QStringLiteral("/usr/sbin/lsof")}))
        return lsofCommand(*lsof);
    if (const auto ss =
            Run::which({QStringLiteral("/usr/bin/ss"), QStringLiteral("/bin/ss"), QStringLiteral("/usr/sbin/ss")}))
        return ssCommand(*ss);
    return std::nullopt;
}

QList<PortRow> finish(const QList<PortRow>& rows)
{
    QList<PortRow> kept;
    QSet<QString> seen;
    for (const PortRow& row : rows) {
        // The pid is not part of the key: several processes of one program on the same address
        // give one row, with the pid of the first.
        const QString key = row.port + row.proc;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << row;
    }
    // The order is that of the text, not of the port number: "*:10000" comes before "*:80".
    std::stable_sort(kept.begin(), kept.end(), [](const PortRow& a, const PortRow& b) {
        return QStringView(a.port).compare(QStringView(b.port), Qt::CaseSensitive) < 0;
    });
    return kept;
}

PortList fromLsof(const Output& run)
{
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (fields(lines[i]).value(0) == u"COMMAND") {
            header = i;
            break;
        }
    }
    if (header < 0) {
        // lsof exits 1 without a word when nothing listens.
        if (!run.timedOut && run.out.trimmed().isEmpty())
            return {true, {}, {}};
        return unavailable(run, QStringLiteral("lsof"));
    }
    QList<PortRow> rows;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        const QStringList f = fields(lines[i]);
        // A full row has nine columns and then "(LISTEN)", which makes the address the last field
        // but one. Blanks in a command name are escaped by lsof, so f[0] holds the whole name.
        if (f.size() < 10)
            continue;
        rows << PortRow{f[f.size() - 2], lsofName(f[0], kernelName(f[1])), f[1]};
    }
    return {true, finish(rows), {}};
}

QString lsofAddress(const QString& ssAddress)
{
    // The last colon, because an IPv6 host has colons of its own.
    const qsizetype colon = ssAddress.lastIndexOf(u':');
    if (colon < 0)
        return ssAddress;
    QString host = ssAddress.left(colon);
    const QString port = ssAddress.mid(colon + 1);
    // Brackets come off so that the host can be compared, and go back on at the end:
    // "[::1%lo]:631" becomes "::1%lo", then "::1", then "[::1]:631". "[::]:80" becomes "*:80".
    const bool bracketed = host.startsWith(u'[') && host.endsWith(u']');
    if (bracketed)
        host = host.mid(1, host.size() - 2);
    if (const qsizetype scope = host.indexOf(u'%'); scope >= 0)
        host.truncate(scope);
    if (host == u"*" || host == u"0.0.0.0" || host == u"::")
        return QStringLiteral("*:") + port;
    return (bracketed ? u'[' + host + u']' : host) + u':' + port;
}

PortList fromSs(const Output& run)
{
    if (!run.ok || run.timedOut)
        return unavailable(run, QStringLiteral("ss"));
    // The quoted part admits backslash escapes, so an escaped quote does not end the name. Of
    // several processes sharing a socket, the first is captured.
    static const QRegularExpression user(QStringLiteral(R"re(users:\(\("((?:[^"\\]|\\.)*)",pid=(\d+))re"));
    QList<PortRow> rows;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.simplified().split(u' ', Qt::SkipEmptyParts);
        // The six fields are state, two queue sizes, local address, peer address and process, so
        // f[3] is the local address.
        if (f.size() < 6 || f[0] != u"LISTEN")
            continue;
        // Matched on the raw line, since simplified() would squeeze runs of blanks inside a
        // process name.
        const auto match = user.match(line);
        if (!match.hasMatch())
            continue; // another user's socket: lsof would not list it either
        rows << PortRow{lsofAddress(f[3]), shownName(match.captured(1)), match.captured(2)};
    }
    return {true, finish(rows), {}};
}

PortList parse(Tool tool, const Output& run)
{
    return tool == Tool::lsof ? fromLsof(run) : fromSs(run);
}

QString fit(const QString& text, int width)
{
    return text.size() >= width ? text.left(width) : text + QString(width - text.size(), u' ');
}

QString rowText(const PortRow& row)
{
    // The extra blank keeps a process name that fills all 16 units apart from the pid.
    return fit(row.port, 18) + fit(row.proc, 16) + u' ' + row.pid;
}

} // namespace PortWatch
