/*
 * Follows the intro from a raw handle to the text that is played. sanitizeHandle and displayName
 * settle the name, script turns it into a list of delays and texts, and JackInPlayer hands these
 * out one at a time through next or ends early through skip. JackInGate decides once whether the
 * intro plays, and swallowsKey tells which keys are held back from the shell. The expected escape
 * sequences are spelled out in full, so a change to the wording or colours of a step has to be
 * made here too.
 */
#include "core/term/JackInIntro.h"

#include "core/term/JackInGate.h"
#include "core/term/JackInPlayer.h"

#include <gtest/gtest.h>

namespace {

const QString kEsc = QStringLiteral("\x1b");

// Quotes mark a present value, so an empty string prints as "" and differs from an absent one,
// which prints as none. Tests compare through this form to keep the two apart.
std::string show(const std::optional<QString>& text)
{
    return text ? '"' + text->toStdString() + '"' : std::string("none");
}

} // namespace

TEST(JackInIntro, SanitizeHandle)
{
    struct Case {
        std::optional<QString> input;
        std::optional<QString> expected;
    };
    // White space becomes a single space before controls are dropped, otherwise the tab and
    // newlines in the third text would join its letters. Dropping works on whole visible
    // characters: one format scalar removes the complete joined emoji, and the space left in front
    // of hacker is then trimmed. Trimming also follows the cut: 23 letters, a space and "yz" are
    // cut to 24, then lose the space.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {"neo", "neo"},
        {"   zero    cool  ", "zero cool"}, // runs collapse, both ends trimmed
        {"a\tb\n\nc", "a b c"},             // any white space counts
        {"\u00a0\u2003lead", "lead"},
        {QString(30, u'x'), QString(24, u'x')},         // cut at 24 characters
        {QString(23, u'x') + " yz", QString(23, u'x')}, // cut after the space, which then goes
        {"bell\x07"
         "ed",
         "belled"},                                                  // controls dropped
        {"zw\u200bsp\u202eace", "zwspace"},                          // format characters dropped
        {"priv\ue000ate", "private"},                                // private use dropped
        {"un\U000E0080known", "unknown"},                            // unassigned dropped
        {"caf\u00e9 cafe\u0301", "caf\u00e9 cafe\u0301"},            // accents kept, precomposed or combining
        {"\U0001F47E hacker", "\U0001F47E hacker"},                  // an emoji is kept
        {"\U0001F469\u200D\U0001F4BB hacker", "hacker"},             // one with a joiner (a format scalar) is not
        {"e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301!", "!"}, // 9 scalars in one character: dropped
        {"\x01\x02\u200b", std::nullopt},                            // nothing printable left
        {"   ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(JackInIntro::sanitizeHandle(c.input)), show(c.expected)) << show(c.input);
}

TEST(JackInIntro, DisplayNameFallsBackToLoginThenOperator)
{
    struct Case {
        std::optional<QString> handle;
        std::optional<QString> login;
        QString expected;
    };
    // The login goes through the same cleaning as the handle. A handle of blanks and format
    // characters counts as missing, and when both hold nothing but controls the fixed name is
    // used.
    const Case cases[] = {
        {"  neo ", "tanderson", "neo"},           {std::nullopt, "tanderson", "tanderson"},
        {"\t \u200b", "tanderson", "tanderson"},  {"\x1b", "\x07", "operator"},
        {std::nullopt, std::nullopt, "operator"}, {QString(), QString(), "operator"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JackInIntro::displayName(c.handle, c.login), c.expected) << show(c.handle) << show(c.login);
    EXPECT_EQ(JackInIntro::fallbackName, QStringLiteral("operator"));
}

TEST(JackInIntro, ScriptHasTwentyNineStepsOfTheRightShape)
{
    const QList<JackInIntro::Step> steps = JackInIntro::script(QStringLiteral("neo"));
    // One header, two steps for each of four hops, the handshake label, 16 bar cells and three
    // closing steps: 1 + 8 + 1 + 16 + 3 = 29. Fatal, because the checks below index up to 28.
    ASSERT_EQ(steps.size(), 29);
    // The hops take 4 × 0.45 = 1.8, the label 0.15, the bar 16 × 0.035 = 0.56 and the closing
    // steps 0.1 + 0.2 + 0.25, in total 3.06. The tolerance absorbs rounding in the floating-point
    // sum.
    EXPECT_NEAR(JackInIntro::totalDuration(steps), 3.06, 1e-9);

    EXPECT_EQ(steps[0].delay, 0);
    // The header hides the cursor with ?25l and the access line at the very end shows it again
    // with ?25h. A skip has to print that last line too, or the cursor would stay hidden.
    EXPECT_EQ(steps[0].text, kEsc + "[?25l" + kEsc + "[95m" + kEsc +
                                 "[1m>> JACK-IN SEQUENCE // DECK:neo -> NODE:QUOR-CORE" + kEsc + "[0m\r\n");

    // Each hop: a pending line, then the same line overwritten with [OK] and the latency.
    for (int hop = 0; hop < 4; ++hop) {
        const JackInIntro::Hop& h = JackInIntro::hops()[size_t(hop)];
        // Padding to 15 keeps the address column aligned. leftJustified does not shorten a longer
        // name, hence the length check on the hosts in a later test.
        const QString host = h.host.leftJustified(15, u' ');
        // Hop 0 takes steps 1 and 2, hop 3 takes 7 and 8, and the handshake follows at 9.
        const JackInIntro::Step& pending = steps[1 + 2 * hop];
        const JackInIntro::Step& done = steps[2 + 2 * hop];
        EXPECT_EQ(pending.delay, 0.15);
        EXPECT_EQ(pending.text,
                  kEsc + "[96m  [..] routing via " + host + " " + kEsc + "[2m(" + h.ip + ")" + kEsc + "[0m");
        EXPECT_EQ(done.delay, 0.3);
        // The return and erase rewrite the pending line in place, which works because that line
        // ends without a newline.
        EXPECT_EQ(done.text, "\r" + kEsc + "[2K" + kEsc + "[92m  [OK]" + kEsc + "[0m" + kEsc + "[96m routing via " +
                                 host + " " + kEsc + "[2m(" + h.ip + ")" + kEsc + "[0m  " + kEsc + "[92m" +
                                 QString::number(h.ms) + "ms" + kEsc + "[0m\r\n");
    }
    EXPECT_EQ(steps[9], (JackInIntro::Step{0.15, kEsc + "[93m  ICE handshake  "}));
    for (int i = 10; i < 26; ++i)
        EXPECT_EQ(steps[i], (JackInIntro::Step{0.035, QStringLiteral("\u25AE")})) << i;
    EXPECT_EQ(steps[26], (JackInIntro::Step{0.1, " " + kEsc + "[92m100%" + kEsc + "[0m\r\n"}));
    EXPECT_EQ(steps[27], (JackInIntro::Step{0.2, kEsc + "[96m  session key ........ " + kEsc + "[92m0x5D9E-B4Q7-RX2K" +
                                                     kEsc + "[0m\r\n"}));
    EXPECT_EQ(steps[28], (JackInIntro::Step{0.25, JackInIntro::accessGrantedLine("neo")}));
    EXPECT_EQ(JackInIntro::accessGrantedLine("neo"),
              "\r\n" + kEsc + "[92m" + kEsc + "[1m  \u2588\u2588 ACCESS GRANTED \u2588\u2588" + kEsc + "[0m  " + kEsc +
                  "[95mwelcome back, neo" + kEsc + "[0m\r\n\r\n" + kEsc + "[?25h");
}

TEST(JackInIntro, HopsAreDecorativeLabels)
{
    // These addresses come from ranges reserved for documentation, so the intro names no real
    // host.
    const QList<QString> ips{"192.0.2.17", "198.51.100.42", "203.0.113.9", "203.0.113.77"};
    const QList<int> ms{12, 23, 31, 9};
    for (size_t i = 0; i < 4; ++i) {
        const JackInIntro::Hop& hop = JackInIntro::hops()[i];
        EXPECT_EQ(hop.ip, ips[qsizetype(i)]);
        EXPECT_EQ(hop.ms, ms[qsizetype(i)]);
        EXPECT_LE(hop.host.size(), 15);
        EXPECT_EQ(hop.host, hop.host.toLower());
        EXPECT_EQ(hop.host.section(u'.', -1), QStringLiteral("quorterm"));
    }
}

TEST(JackInIntro, SwallowedKeys)
{
    struct Case {
        bool command; // Ctrl+Shift
        std::optional<QString> characters;
        bool swallowed;
    };
    // Without the command chord each key is swallowed, even one that carries no characters. With
    // it, v in either case is the one swallowed key, and a chord without characters goes through.
    const Case cases[] = {
        {false, "a", true}, // typed letters never reach the shell
        {false, std::nullopt, true}, {false, "v", true},          {true, "v", true}, // the paste chord does not paste
        {true, "V", true},           {true, "t", false}, // other chords (a new tab) go through
        {true, "c", false},          {true, std::nullopt, false}, {true, QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JackInIntro::swallowsKey(c.command, c.characters), c.swallowed) << c.command << show(c.characters);
}

TEST(JackInGate, FirstCallDecidesForTheWholeRun)
{
    struct Case {
        const char* name;
        std::vector<bool> enabledPerLaunch;
        std::vector<bool> plays;
    };
    // The first call uses up the decision even when the intro is off, so turning it on later in
    // the same run does not start it. Both lists need the same length, as they are read with one
    // index.
    const Case cases[] = {
        {"on at the first launch", {true, true, true}, {true, false, false}},
        {"off at the first launch, turned on later", {false, true, true}, {false, false, false}},
        {"off throughout", {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        JackInGate gate;
        for (size_t i = 0; i < c.enabledPerLaunch.size(); ++i) {
            EXPECT_EQ(gate.shouldPlay(c.enabledPerLaunch[i]), c.plays[i]) << c.name << " launch " << i;
            EXPECT_TRUE(gate.consumed) << c.name;
        }
    }
}

TEST(JackInPlayer, PlaysEveryStepThenFinishes)
{
    JackInPlayer player(QStringLiteral("neo"));
    EXPECT_EQ(player.name, QStringLiteral("neo"));
    const QList<JackInIntro::Step> script = JackInIntro::script(QStringLiteral("neo"));
    for (const JackInIntro::Step& expected : script) {
        const std::optional<JackInIntro::Step> step = player.next();
        ASSERT_TRUE(step);
        EXPECT_EQ(*step, expected);
    }
    // Taking the last step does not finish the player; the next call, which finds nothing left,
    // does. Until then skip can still be called and answers with an empty text.
    EXPECT_FALSE(player.finished);
    EXPECT_EQ(player.next(), std::nullopt);
    EXPECT_TRUE(player.finished);
    EXPECT_EQ(player.next(), std::nullopt);
    EXPECT_EQ(player.skip(), std::nullopt);
}

TEST(JackInPlayer, SkipText)
{
    // The skip text resets the colours and erases the current line first, because the intro may
    // have been stopped in the middle of a hop or of the bar.
    const QString wipeAndGrant = kEsc + "[0m\r" + kEsc + "[2K" + JackInIntro::accessGrantedLine("neo");
    struct Case {
        int played; // steps taken before the skip
        bool nextAfterLast;
        std::optional<QString> text;
    };
    // Before the last step the skip text is the same however far the player got, even with nothing
    // played. With all 29 steps shown it is empty but present, and after the player has finished
    // it is absent.
    const Case cases[] = {
        {0, false, wipeAndGrant},  {1, false, wipeAndGrant}, {15, false, wipeAndGrant},
        {28, false, wipeAndGrant}, {29, false, QString()}, // every step shown: nothing more to print
        {29, true, std::nullopt},                          // already finished
    };
    for (const Case& c : cases) {
        JackInPlayer player(QStringLiteral("neo"));
        for (int i = 0; i < c.played; ++i)
            ASSERT_TRUE(player.next());
        if (c.nextAfterLast) {
            ASSERT_FALSE(player.next());
        }
        EXPECT_EQ(show(player.skip()), show(c.text)) << c.played;
        EXPECT_TRUE(player.finished);
        EXPECT_EQ(player.skip(), std::nullopt) << c.played; // only once
        EXPECT_EQ(player.next(), std::nullopt) << c.played;
    }
}
