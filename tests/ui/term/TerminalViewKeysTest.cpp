// Every key and modifier of xterm's recorded table, pressed into a real view, against the bytes a program
// reads from the pty.
#include "TestApp.h"
#include "core/app/ShortcutTable.h"
#include "core/system/Clipboard.h"
#include "ui/term/TerminalView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// X servers put NumLock on Mod2: the state a key event carries while it is on.
constexpr quint32 kNumLockState = 0x10;

// One line of the recorded table. The hex has the form ReadLog prints, lowercase digit pairs with
// no separators, so the two compare as plain strings; a lone "-" marks a row the test skips.
struct Row {
    QString modes; // "normal" or "app"
    bool numLock = false;
    QString chord; // xdotool's name
    std::string hex;
};

// Returns an empty table when the file cannot be opened; the size assertion at the top of the test
// turns that into a failure instead of a loop over nothing.
std::vector<Row> xtermTable()
{
    QFile file(QStringLiteral(QUORTERM_FIXTURES "/ui-term/xterm-keys.txt"));
    std::vector<Row> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // The empty piece after the file's last newline has one field, so the field count drops it
        // along with any malformed line.
        if (line.startsWith('#') || f.size() != 4)
            continue;
        rows.push_back({QString::fromLatin1(f[0]), f[1] == "on", QString::fromLatin1(f[2]), f[3].toStdString()});
    }
    return rows;
}

// The key event Qt makes of the chord on a US layout: the key the X keysym maps to and its text.
struct Press {
    int key = 0;
    Qt::KeyboardModifiers mods;
    QString text;
    // Handed to the event as its native modifiers; only the keypad branch of pressOf sets it.
    quint32 state = 0;
};

// Tries the named keys, then F keys, keypad, and last the symbols and letters. Modifiers come off
// the front of the chord first, because Shift and Ctrl decide both the key code and the text. A
// name none of the branches takes gives nullopt, which the test treats as a fatal failure.
std::optional<Press> pressOf(const Row& row)
{
    QStringList parts = row.chord.split(u'+');
    const QString name = parts.takeLast();
    Press p;
    // Whatever is neither "ctrl" nor "alt" counts as Shift.
    for (const QString& m : parts)
        p.mods |= m == u"ctrl" ? Qt::ControlModifier : m == u"alt" ? Qt::AltModifier : Qt::ShiftModifier;
    const bool shift = p.mods & Qt::ShiftModifier, ctrl = p.mods & Qt::ControlModifier;
    static const QHash<QString, int> special{
        {"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab},       {"BackSpace", Qt::Key_Backspace},
        {"Escape", Qt::Key_Escape}, {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
        {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},   {"Home", Qt::Key_Home},
        {"End", Qt::Key_End},       {"Insert", Qt::Key_Insert}, {"Delete", Qt::Key_Delete},
        {"Prior", Qt::Key_PageUp},  {"Next", Qt::Key_PageDown}, {"Menu", Qt::Key_Menu},
    };
    static const QHash<QString, QString> texts{
        {"Return", "\r"}, {"Tab", "\t"}, {"BackSpace", "\b"}, {"Escape", "\x1b"}, {"Delete", "\x7f"}};
    if (special.contains(name)) {
        p.key = special[name];
        // Keys without an entry in texts, such as the arrows, get an empty text.
        p.text = texts.value(name);
        // Qt reports Shift+Tab as a key of its own; the Shift modifier and the tab text stay as
        // they are.
        if (p.key == Qt::Key_Tab && shift)
            p.key = Qt::Key_Backtab;
        return p;
    }
    if (name.size() > 1 && name.startsWith(u'F') && name.mid(1).toInt() > 0) {
        // Qt numbers its function keys consecutively: "F5" gives Key_F1 + 5 - 1, which is Key_F5.
        p.key = Qt::Key_F1 + name.mid(1).toInt() - 1;
        return p;
    }
    if (name.startsWith(QLatin1String("KP"))) {
        // Without NumLock (or with Shift against it) the digits are the editing keys.
        static const QHash<QString, int> edit{
            {"KP0", Qt::Key_Insert}, {"KP1", Qt::Key_End},    {"KP2", Qt::Key_Down},         {"KP3", Qt::Key_PageDown},
            {"KP4", Qt::Key_Left},   {"KP5", Qt::Key_Clear},  {"KP6", Qt::Key_Right},        {"KP7", Qt::Key_Home},
            {"KP8", Qt::Key_Up},     {"KP9", Qt::Key_PageUp}, {"KPDecimal", Qt::Key_Delete},
        };
        static const QHash<QString, char> chars{
            {"KPAdd", '+'}, {"KPSubtract", '-'}, {"KPMultiply", '*'}, {"KPDivide", '/'}, {"KPEnter", '\r'}};
        p.mods |= Qt::KeypadModifier;
        p.state = row.numLock ? kNumLockState : 0;
        // The operators and Enter have one meaning only, so neither NumLock nor Shift matters to
        // them.
        if (chars.contains(name)) {
            // For the operators Qt's key code is the character's own code. Enter needs the
            // exception: its text is a carriage return but its key is Key_Enter.
            p.key = name == u"KPEnter" ? int(Qt::Key_Enter) : int(chars[name]);
            p.text = QString(QChar(chars[name]));
        } else if (row.numLock && !shift) {
            // The digit is the last character of the name: "KP7" gives '7', which serves as key
            // code and text alike.
            const char c = name == u"KPDecimal" ? '.' : name.back().toLatin1();
            p.key = c;
            p.text = QString(QChar(c));
        } else {
            p.key = edit[name];
        }
        return p;
    }
    static const QHash<QString, QPair<char, char>> symbols{
        {"space", {' ', ' '}},
        {"minus", {'-', '_'}},
        {"equal", {'=', '+'}},
        {"bracketleft", {'[', '{'}},
        {"bracketright", {']', '}'}},
        {"backslash", {'\\', '|'}},
        {"semicolon", {';', ':'}},
        {"apostrophe", {'\'', '"'}},
        {"grave", {'`', '~'}},
        {"comma", {',', '<'}},
        {"period", {'.', '>'}},
        {"slash", {'/', '?'}},
        {"0", {'0', ')'}},
        {"1", {'1', '!'}},
        {"2", {'2', '@'}},
        {"3", {'3', '#'}},
        {"4", {'4', '$'}},
        {"5", {'5', '%'}},
        {"6", {'6', '^'}},
        {"7", {'7', '&'}},
        {"8", {'8', '*'}},
        {"9", {'9', '('}},
    };
    char c = 0;
    if (symbols.contains(name))
        c = shift ? symbols[name].second : symbols[name].first;
    else if (name.size() == 1 && name[0] >= u'a' && name[0] <= u'z')
        c = shift ? char(name[0].toUpper().toLatin1()) : name[0].toLatin1();
    else
        return std::nullopt;
    // Qt's letter keys have the codes of the capitals, so "a" and "shift+a" both give 'A'. Symbols
    // keep the shifted character: "shift+1" has the key of '!', not of '1'.
    p.key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    // Ctrl keeps the low five bits of characters from '@' to '~' and of space: 'c' (0x63) becomes
    // 0x03, and space becomes a one-character string holding NUL, not an empty one. Others are
    // left alone, so "ctrl+1" still has the text "1".
    p.text = ctrl && ((c >= '@' && c <= '~') || c == ' ') ? QString(QChar(c & 0x1f)) : QString(QChar(c));
    return p;
}

// A child that prints each read it gets from the pty in hex with a running count, alone on the screen.
class ReadLog {
public:
    explicit ReadLog(TerminalView& view) : m_view(view)
    {
        // Raw mode makes control characters such as 0x03 arrive as data instead of raising
        // signals, and READY is printed only after stty, so no key is sent before that mode holds.
        // Each dd takes a single read of up to 256 bytes; the screen is then cleared, leaving just
        // the newest count and its hex.
        const QString script =
            QStringLiteral("stty raw -echo; printf READY; n=0; while :; do "
                           "x=$(dd bs=256 count=1 2>/dev/null | od -An -v -tx1 | tr -d ' \\n'); n=$((n+1)); "
                           "printf '\\033[H\\033[2J%d<%s>' \"$n\" \"$x\"; done");
        m_started = view.startChild("/bin/sh", {"-c", script}, TestApp::childEnvironment(), "sh", "/") &&
                    TestApp::waitUntil([&] { return view.screenText().contains("READY"); });
    }
    bool started() const { return m_started; }
    // The next read, as hex; none when nothing came.
    std::optional<std::string> next()
    {
        static const QRegularExpression re(QStringLiteral("(\\d+)<([0-9a-f]*)>"));
        QRegularExpressionMatch m;
        const QString want = QString::number(m_seen + 1);
        // The count tells a new read from the one still on screen, since two chords may send the
        // same bytes. Newlines are removed because a long hex string can wrap at the view's width,
        // and the closing '>' keeps a half-drawn answer from matching.
        if (!TestApp::waitUntil(
                [&] { return (m = re.match(m_view.screenText().remove('\n'))).hasMatch() && m.captured(1) == want; },
                2000))
            return std::nullopt;
        // Advances only on success: after a chord that sent nothing, the next call still waits for
        // the same number, so one silent key does not fail all the rows after it.
        ++m_seen;
        return m.captured(2).toStdString();
    }

private:
    TerminalView& m_view;
    bool m_started = false;
    int m_seen = 0;
};

// The chords the program keeps for itself: its shortcuts and the view's copy, paste and scroll chords.
bool programsOwn(const Press& p)
{
    // With the keypad flag left in, a keypad key would not compare equal to the same chord without
    // it.
    const Qt::KeyboardModifiers mods = p.mods & ~Qt::KeypadModifier;
    if (ShortcutTable::command(QKeyCombination(mods, Qt::Key(p.key))))
        return true;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    return ctrlShift && (p.key == Qt::Key_C || p.key == Qt::Key_V || p.key == Qt::Key_Home || p.key == Qt::Key_End);
}

} // namespace

TEST(TerminalViewKeys, EveryKeyAndModifierSendsWhatXtermSends)
{
    const std::vector<Row> table = xtermTable();
    ASSERT_GT(table.size(), 1000u) << "the recorded table";
    TerminalView view;
    view.resize(view.sizeForCells(60, 6));
    ReadLog log(view);
    ASSERT_TRUE(log.started());
    int checked = 0;
    QString modes;
    for (const Row& row : table) {
        const std::optional<Press> press = pressOf(row);
        // An unknown chord name stops the test here; skipping it would hide a gap in pressOf.
        ASSERT_TRUE(press) << row.chord.toStdString();
        if (row.hex == "-" || programsOwn(*press))
            continue;
        // The modes are fed only when they change. The string starts empty, so the first row
        // checked always sets them. "app" turns on application cursor keys and the application
        // keypad; the other string turns both off.
        if (row.modes != modes) {
            modes = row.modes;
            view.feed(modes == u"app" ? "\x1b[?1h\x1b=" : "\x1b[?1l\x1b>");
        }
        QKeyEvent e(QEvent::KeyPress, press->key, press->mods, 0, 0, press->state, press->text);
        QCoreApplication::sendEvent(&view, &e);
        const std::optional<std::string> got = log.next();
        // "<nothing>" cannot occur as hex, so a chord that sent no bytes shows up plainly as a
        // mismatch.
        EXPECT_EQ(got.value_or("<nothing>"), row.hex)
            << row.modes.toStdString() << " numlock " << row.numLock << " " << row.chord.toStdString();
        ++checked;
    }
    // Keeps the skips in check: if programsOwn came to claim much of the table, the loop would
    // pass while testing little.
    EXPECT_GT(checked, 900);
}

TEST(TerminalViewKeys, ShiftInsertPastesThePrimarySelection)
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb->supportsSelection())
        GTEST_SKIP() << "no primary selection on this platform";
    Clipboard board(cb);
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(60, 6));
    ReadLog log(view);
    ASSERT_TRUE(log.started());
    cb->setText(QStringLiteral("prim"), QClipboard::Selection);
    // The selection has to read back as set before the key is pressed, or the paste could find the
    // earlier content.
    ASSERT_TRUE(TestApp::waitUntil([&] { return cb->text(QClipboard::Selection) == QStringLiteral("prim"); }));
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&view, &e);
    // The bytes of "prim": 70 'p', 72 'r', 69 'i', 6d 'm'.
    EXPECT_EQ(log.next().value_or("<nothing>"), "7072696d");
}
