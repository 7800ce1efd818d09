/*
 * Pins how ShellOSC::parse turns the code and payload of a terminal escape sequence into an
 * optional ShellEvent. Most tests list rows of payload and expected event, and expectAll sends
 * each row through parse, which fills in a shared token and host name. Whole events are compared,
 * so a wrong field fails a row just as a wrong kind does. Three outcomes are kept apart: an event
 * with a meaning, a rejected event that carries a reason, and nullopt for input that is ignored.
 * The rows share no state, so they can be added or moved freely.
 */
#include "core/shell/ShellOSC.h"

#include "ShellPrinters.h"
#include "core/term/ShellSetup.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The letters matter: the row that lower-cases the token would still match if it held digits only.
const QString kToken = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
// Lower case and without a domain, so that the directory row with STUDIO.lan shows that neither
// letter case nor domain suffix stops a match.
const QString kHost = QStringLiteral("studio");

// Encodes the text as UTF-8 before base64, the form in which command lines, paths and tab names
// travel. Base64 output is plain ASCII, so the Latin-1 conversion loses nothing.
QString b64(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Takes raw bytes so that a row can carry a sequence that is not valid UTF-8, such as a lone 0xC3,
// which b64 could not produce from a text.
QString b64Bytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Puts the matching token in front as the first field, so that a row starts at the verb: "ssh;gw"
// becomes the token, then "ssh", then "gw". With an empty argument the separator stays, which
// gives an empty verb rather than a bare token.
QString control(const QString& rest)
{
    return kToken + u';' + rest;
}

// The token defaults to the one that control() writes. Only the token test passes another, to set
// what the parser expects apart from what the payload holds.
std::optional<ShellEvent> parse(qint64 code, const QString& payload, const QString& token = kToken)
{
    return ShellOSC::parse(code, payload, token, kHost);
}

// One row of a table. An expected nullopt means that parse returns nothing at all, which is not
// the same as a rejected event.
struct Case {
    const char* name;
    QString payload;
    std::optional<ShellEvent> expected;
};

// Uses EXPECT rather than ASSERT, so that one failing row does not hide the rows after it; the
// trace adds the row's name to the failure message.
void expectAll(qint64 code, const std::vector<Case>& cases)
{
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parse(code, row.payload), row.expected);
    }
}

ShellEvent controlEvent(const QuorCommand& command)
{
    return ShellEvent::control(command);
}

// The reason is part of the comparison. It is "token" when the token check fails, and otherwise
// the verb as it was received.
ShellEvent rejected(const char* reason)
{
    return ShellEvent::rejected(QString::fromUtf8(reason));
}

} // namespace

TEST(ShellOSC, CodesAreTheIntegrationsFourInOrder)
{
    // The order counts, since arrays compare element by element. The outer parentheses keep the
    // macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(ShellOSC::codes, (std::array<qint64, 4>{7, 133, 1337, 7717}));
    EXPECT_EQ(ShellOSC::controlCode, 7717);
}

TEST(ShellOSC, OtherCodesAreNotForTheIntegration)
{
    // 8 and 7718 sit right next to handled codes, and -7 differs from one only by its sign. Both
    // payloads below would give an event under 7717 and 133, so the code alone must decide here.
    for (const qint64 code : {qint64(0), qint64(2), qint64(8), qint64(52), qint64(-7), qint64(7718)}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(parse(code, control(QStringLiteral("hack"))), std::nullopt);
        EXPECT_EQ(parse(code, QStringLiteral("A")), std::nullopt);
    }
}

TEST(ShellOSC, PromptMarksSelectByTheFirstFieldOnly)
{
    // The payload is cut at the first semicolon and the first field is compared whole.
    // "A;k=v;cl=m" is therefore an A mark, while "AA" and " A" match nothing: no prefix match, no
    // trimming and no case folding.
    expectAll(133, {
                       {"A", "A", ShellEvent::promptStart()},
                       {"A with fields", "A;k=v;cl=m", ShellEvent::promptStart()},
                       {"B", "B", ShellEvent::inputStart()},
                       {"C", "C", ShellEvent::outputStart()},
                       {"C with field", "C;", ShellEvent::outputStart()},
                       {"lower-case a", "a", std::nullopt},
                       {"empty payload", "", std::nullopt},
                       {"unknown mark", "E", std::nullopt},
                       {"doubled mark", "AA", std::nullopt},
                       {"leading blank", " A", std::nullopt},
                       {"lower-case d", "d;0", std::nullopt},
                   });
}

TEST(ShellOSC, CommandEndReadsTheExitStatusStrictly)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // An unreadable status does not lose the event: the command still ended, only its exit is
    // unknown. "D;9223372036854775807" gives the largest qint64, and one more gives commandEnd
    // without a status instead of a wrapped or clamped number. A plus sign and leading zeros are
    // accepted, but blanks, hex and digits of other scripts are not.
    expectAll(133, {
                       {"D alone", "D", ShellEvent::commandEnd(std::nullopt)},
                       {"zero", "D;0", ShellEvent::commandEnd(0)},
                       {"third field ignored", "D;0;extra", ShellEvent::commandEnd(0)},
                       {"failure", "D;127", ShellEvent::commandEnd(127)},
                       {"plus sign", "D;+7", ShellEvent::commandEnd(7)},
                       {"negative", "D;-1", ShellEvent::commandEnd(-1)},
                       {"leading zeros", "D;007", ShellEvent::commandEnd(7)},
                       {"largest", "D;9223372036854775807", ShellEvent::commandEnd(max)},
                       {"smallest", "D;-9223372036854775808", ShellEvent::commandEnd(min)},
                       {"empty second field", "D;", ShellEvent::commandEnd(std::nullopt)},
                       {"letters", "D;abc", ShellEvent::commandEnd(std::nullopt)},
                       {"leading blank", "D; 1", ShellEvent::commandEnd(std::nullopt)},
                       {"trailing blank", "D;1 ", ShellEvent::commandEnd(std::nullopt)},
                       {"sign only", "D;+", ShellEvent::commandEnd(std::nullopt)},
                       {"minus only", "D;-", ShellEvent::commandEnd(std::nullopt)},
                       {"two signs", "D;+-1", ShellEvent::commandEnd(std::nullopt)},
                       {"hex", "D;0x10", ShellEvent::commandEnd(std::nullopt)},
                       {"exponent", "D;1e3", ShellEvent::commandEnd(std::nullopt)},
                       {"other script's digits", QStringLiteral("D;\u0661"), ShellEvent::commandEnd(std::nullopt)},
                       {"overflow", "D;9223372036854775808", ShellEvent::commandEnd(std::nullopt)},
                       {"underflow", "D;-9223372036854775809", ShellEvent::commandEnd(std::nullopt)},
                       {"far overflow", "D;99999999999999999999999", ShellEvent::commandEnd(std::nullopt)},
                   });
}

TEST(ShellOSC, RemoteHostAndCurrentCommand)
{
    // The accented letter and the check mark take several bytes in UTF-8, so a decoder that read
    // the bytes as Latin-1 would fail this row.
    const QString line = QStringLiteral("grep -R \"héllo ✓\" src | less");
    QString wrapped = b64(QStringLiteral("echo a long enough line to wrap"));
    // Index 8 lies between two four-character base64 groups, so the line break is the only thing
    // wrong with the text. QByteArray's default decoding skips such characters, and this row
    // requires that they be refused.
    wrapped.insert(8, u'\n');
    // Bad input on this code gives nullopt, not a rejected event as on the control channel. The
    // text after "RemoteHost=" is taken whole, even when it looks like the other key. "bHM" would
    // decode to "ls" if it ended in "=", so that row fails on padding alone. An empty value is
    // still an event, with an empty text.
    expectAll(1337,
              {
                  {"remote host", "RemoteHost=deploy@web-01", ShellEvent::remoteHost("deploy@web-01")},
                  {"empty remote host", "RemoteHost=", ShellEvent::remoteHost("")},
                  {"remote host wins", "RemoteHost=CurrentCommand=eA==", ShellEvent::remoteHost("CurrentCommand=eA==")},
                  {"command line", "CurrentCommand=" + b64(line), ShellEvent::currentCommand(line)},
                  {"empty command line", "CurrentCommand=", ShellEvent::currentCommand("")},
                  {"not base64", "CurrentCommand=ls -la", std::nullopt},
                  {"line break in base64", "CurrentCommand=" + wrapped, std::nullopt},
                  {"missing padding", "CurrentCommand=bHM", std::nullopt},
                  {"bytes not UTF-8", "CurrentCommand=" + b64Bytes("ls \xff\xfe"), std::nullopt},
                  {"key in other case", "currentcommand=" + b64(line), std::nullopt},
                  {"other key", "SetMark", std::nullopt},
                  {"empty payload", "", std::nullopt},
              });
}

TEST(ShellOSC, ControlChannelChecksTheTokenFirst)
{
    // One expected value for all rows: the reason names the token even where a valid verb follows,
    // so the verb has no say until the token has matched.
    const auto token = rejected("token");
    // Case has no room for the token the parser expects, and here that varies from row to row.
    struct TokenCase {
        const char* name;
        QString payload;
        QString expectedToken;
    };
    // The right token alone is refused too, because no verb field follows it. The comparison is
    // exact, with neither case folding nor trimming. The last two rows show that an empty expected
    // token closes the channel instead of matching an empty first field.
    const std::vector<TokenCase> cases{
        {"token alone", kToken, kToken},
        {"empty payload", "", kToken},
        {"wrong token", "WRONG;hack", kToken},
        {"token in other case", kToken.toLower() + ";hack", kToken},
        {"token with a blank", kToken + " ;hack", kToken},
        {"empty token matches empty field", ";hack", ""},
        {"channel closed without a token", kToken + ";hack", ""},
    };
    for (const TokenCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parse(7717, row.payload, row.expectedToken), token);
    }
}

TEST(ShellOSC, ControlChannelAcceptsTheProcessToken)
{
    // Calls the parser directly because control() would write kToken. The generated token stands
    // on both sides, which shows that its form gets through the field splitting and the token
    // check.
    const QString token = ShellSetup::token();
    EXPECT_EQ(ShellOSC::parse(7717, token + ";drawer", token, kHost), controlEvent(QuorCommand::drawer()));
}

TEST(ShellOSC, VerbsWithoutArguments)
{
    // Fields after the verb are ignored for these verbs, so "clear;;" is still clear. A rejection
    // reports the verb field only, "reboot" for "reboot;now". The prompt-ready verb gives an event
    // kind of its own rather than a control event.
    expectAll(7717, {
                        {"hack", control("hack"), controlEvent(QuorCommand::hack())},
                        {"hack ignores arguments", control("hack;now"), controlEvent(QuorCommand::hack())},
                        {"drawer", control("drawer"), controlEvent(QuorCommand::drawer())},
                        {"clear", control("clear;;"), controlEvent(QuorCommand::clear())},
                        {"prompt-ready", control("prompt-ready"), ShellEvent::promptReady()},
                        {"empty verb", control(""), rejected("")},
                        {"verb in upper case", control("HACK"), rejected("HACK")},
                        {"unknown verb", control("reboot;now"), rejected("reboot")},
                        {"verb with blank", control(" hack"), rejected(" hack")},
                    });
}

TEST(ShellOSC, SshPassesOnlySafeHosts)
{
    // A host that is refused does not reject the whole event: the ssh event still arrives, only
    // without a host. Code that handles it must therefore expect the host to be missing.
    const auto noHost = ShellEvent::ssh(std::nullopt);
    // A leading dash is refused because ssh would read such a host as an option. User, host and
    // port stay together as one text here and are not split. In the last row "x y" has no key that
    // is known, so it changes nothing.
    expectAll(7717, {
                        {"no argument", control("ssh"), noHost},
                        {"empty argument", control("ssh;"), noHost},
                        {"option injection", control("ssh;-oProxyCommand=x"), noHost},
                        {"blank", control("ssh;web 1"), noHost},
                        {"slash", control("ssh;web/1"), noHost},
                        {"user, host and port", control("ssh;deploy@web-01.example.com:2222"),
                         ShellEvent::ssh(QStringLiteral("deploy@web-01.example.com:2222"))},
                        {"IPv6 literal", control("ssh;fe80::1"), ShellEvent::ssh(QStringLiteral("fe80::1"))},
                        {"extra arguments ignored", control("ssh;gw;x y"), ShellEvent::ssh(QStringLiteral("gw"))},
                    });
}

TEST(ShellOSC, SshCarriesWhatReachesTheSameHostThroughItsChecks)
{
    // One bad option drops the host and the other options with it, so that nobody connects with
    // half of what was asked for.
    const auto noHost = ShellEvent::ssh(std::nullopt);
    // Builds the expected event for the one host these rows use. An option that was not sent is an
    // empty string in SSH::Options, not a missing value.
    const auto with = [](const char* port, const char* identity, const char* jump) {
        return ShellEvent::ssh(
            QStringLiteral("deploy@web-01"),
            SSH::Options{QString::fromUtf8(port), QString::fromUtf8(identity), QString::fromUtf8(jump)});
    };
    // The path contains a blank and is 25 bytes long, so its base64 form ends in "==". The field
    // "i=..." must therefore be split at its first equals sign only.
    const QString key = b64(QStringLiteral("/home/ann/.ssh/id ed25519"));
    // Each option is a field of the form key=value after the host. The port must be a whole number
    // from 1 to 65535, so 0, 65536 and "22x" all fail. The identity is base64 of an absolute path
    // without line breaks. J may list several jumps separated by commas, and the leading-dash rule
    // of the host holds for it as well.
    expectAll(7717, {
                        {"port", control("ssh;deploy@web-01;p=2222"), with("2222", "", "")},
                        {"all three", control("ssh;deploy@web-01;p=22;i=" + key + ";J=ops@gw:2200,bastion"),
                         with("22", "/home/ann/.ssh/id ed25519", "ops@gw:2200,bastion")},
                        {"unknown fields ignored", control("ssh;deploy@web-01;x=1;J=gw"), with("", "", "gw")},
                        {"port not a number", control("ssh;deploy@web-01;p=22x"), noHost},
                        {"port out of range", control("ssh;deploy@web-01;p=65536"), noHost},
                        {"port zero", control("ssh;deploy@web-01;p=0"), noHost},
                        {"identity not absolute", control("ssh;deploy@web-01;i=" + b64("id_x")), noHost},
                        {"identity not base64", control("ssh;deploy@web-01;i=%%%"), noHost},
                        {"identity with a line break", control("ssh;deploy@web-01;i=" + b64("/a\nb")), noHost},
                        {"jump as an option", control("ssh;deploy@web-01;J=-oProxyCommand=x"), noHost},
                        {"jump with a blank", control("ssh;deploy@web-01;J=gw x"), noHost},
                        {"unsafe host with options", control("ssh;web 1;p=22"), noHost},
                    });
}

TEST(ShellOSC, ThemeTakesItsArgumentUnchanged)
{
    // A missing argument and an empty one differ: "theme" has no second field and is rejected,
    // while "theme;" passes on an empty name. The argument ends at the next semicolon, and the
    // blank inside a name is kept.
    expectAll(7717, {
                        {"name", control("theme;Neon Tokyo"), controlEvent(QuorCommand::theme("Neon Tokyo"))},
                        {"empty name", control("theme;"), controlEvent(QuorCommand::theme(""))},
                        {"extra arguments", control("theme;matrix;x"), controlEvent(QuorCommand::theme("matrix"))},
                        {"no argument", control("theme"), rejected("theme")},
                    });
}

TEST(ShellOSC, PromptAcceptsChoicesAndStyleNamesExactly)
{
    // Each name must come back as it was sent. "builtin" and "built-in" are both accepted but are
    // not folded into one spelling.
    for (const char* accepted : {"mine", "keep", "auto", "glitch", "builtin", "built-in", "a", "neural-link", "3270",
                                 "tags", "black-box", "synth-banner"}) {
        SCOPED_TRACE(accepted);
        EXPECT_EQ(parse(7717, control(QStringLiteral("prompt;") + accepted)),
                  controlEvent(QuorCommand::prompt(QString::fromUtf8(accepted))));
    }
    // Near misses: other letter case, a leading blank and an empty name all fail. The reason is
    // the verb, not the refused name, so the failures look alike to whoever reads the event.
    for (const char* refused : {"Glitch", "MINE", "theme", "list", "", " glitch", "neon-basic", "t"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(parse(7717, control(QStringLiteral("prompt;") + refused)), rejected("prompt"));
    }
    EXPECT_EQ(parse(7717, control("prompt")), rejected("prompt"));
}

TEST(ShellOSC, WidgetSlotsAreOneBasedOnTheWire)
{
    // Takes the slot as the event stores it, counted from zero, while the payloads below count
    // from one.
    const auto widget = [](qint64 slot, const char* kind) {
        return controlEvent(QuorCommand::widget(slot, QString::fromUtf8(kind)));
    };
    const auto refused = rejected("widget");
    // Slots 1 to 5 on the wire become 0 to 4, so "widget;5;cam" gives slot 4, and 0 and 6 fall
    // outside. The huge number must fail to convert rather than wrap into the range. A kind is
    // checked by its form only: capitals, dashes, blanks and an empty kind are refused.
    expectAll(7717, {
                        {"first slot", control("widget;1;stats"), widget(0, "stats")},
                        {"last slot", control("widget;5;cam"), widget(4, "cam")},
                        {"plus sign", control("widget;+3;git"), widget(2, "git")},
                        {"leading zero", control("widget;02;ledger"), widget(1, "ledger")},
                        {"extra argument", control("widget;4;irc;x"), widget(3, "irc")},
                        {"slot zero", control("widget;0;stats"), refused},
                        {"slot six", control("widget;6;stats"), refused},
                        {"negative slot", control("widget;-1;stats"), refused},
                        {"huge slot", control("widget;9223372036854775808;stats"), refused},
                        {"slot as word", control("widget;one;stats"), refused},
                        {"slot with blank", control("widget; 1;stats"), refused},
                        {"kind in other case", control("widget;1;Stats"), refused},
                        // Whether a kind exists is the drawer's to say (DrawerModel.SetRefusesAKindItDoesNotList).
                        {"unknown kind", control("widget;1;clock"), widget(0, "clock")},
                        {"kind with a dash", control("widget;1;now-playing"), refused},
                        {"kind with a blank", control("widget;1;sys stats"), refused},
                        {"empty kind", control("widget;1;"), refused},
                        {"missing kind", control("widget;1"), refused},
                        {"no arguments", control("widget"), refused},
                    });
}

TEST(ShellOSC, SnapNeedsAnAbsolutePngPath)
{
    const auto snap = [](const QString& path) { return controlEvent(QuorCommand::snap(path)); };
    const auto refused = rejected("snap");
    const QString unicode = QStringLiteral("/home/me/Shots/ünïcode shot.png");
    // The path travels as base64, so it can hold semicolons and any letters. ".." is refused as a
    // path step but allowed inside a name such as "a..b.png". The NUL row passes the length 11
    // explicitly, because QByteArray would otherwise stop at the NUL and the extension would never
    // be part of the test.
    expectAll(7717,
              {
                  {"absolute png", control("snap;" + b64("/tmp/shot.png")), snap("/tmp/shot.png")},
                  {"unicode path", control("snap;" + b64(unicode)), snap(unicode)},
                  {"dots inside a name", control("snap;" + b64("/tmp/a..b.png")), snap("/tmp/a..b.png")},
                  {"no argument", control("snap"), refused},
                  {"empty argument", control("snap;"), refused},
                  {"relative path", control("snap;" + b64("shot.png")), refused},
                  {"upper-case extension", control("snap;" + b64("/tmp/shot.PNG")), refused},
                  {"other extension", control("snap;" + b64("/tmp/shot.jpg")), refused},
                  {"parent step", control("snap;" + b64("/tmp/../etc/shot.png")), refused},
                  {"NUL before the extension", control("snap;" + b64Bytes(QByteArray("/tmp/x\0.png", 11))), refused},
                  {"not base64", control("snap;/tmp/shot.png"), refused},
                  {"bytes not UTF-8", control("snap;" + b64Bytes("/tmp/\xc3.png")), refused},
              });
}

TEST(ShellOSC, TabNameIsDecodedAndCleaned)
{
    // A nullopt name means that the tab's own name is cleared.
    const auto tabName = [](const std::optional<QString>& name) { return controlEvent(QuorCommand::tabName(name)); };
    // Text that cannot be decoded is rejected, while text that decodes to nothing but blanks
    // clears the name. Mixing up the two would let a garbled sequence wipe a name. The 45 letters
    // are cut to 39 plus an ellipsis, 40 characters in all.
    expectAll(7717, {
                        {"no argument clears", control("tabname"), tabName(std::nullopt)},
                        {"empty argument clears", control("tabname;"), tabName(std::nullopt)},
                        {"blanks only clear", control("tabname;" + b64("   ")), tabName(std::nullopt)},
                        {"plain name", control("tabname;" + b64("api server")), tabName("api server")},
                        {"tab between words", control("tabname;" + b64("build\tlogs")), tabName("build logs")},
                        {"long name is cut", control("tabname;" + b64(QString(45, u'x'))),
                         tabName(QString(39, u'x') + QChar(0x2026))},
                        {"not base64", control("tabname;my tab"), rejected("tabname")},
                        {"bytes not UTF-8", control("tabname;" + b64Bytes("\xc3")), rejected("tabname")},
                    });
}

TEST(ShellOSC, DirectoryReportsForThisMachineOnly)
{
    // A path from another machine says nothing about the local file system, so a foreign host
    // gives nullopt. Percent escapes are decoded, "My%20Dir" to "My Dir", and an absolute path is
    // accepted without a scheme.
    expectAll(7, {
                     {"localhost with escape", "file://localhost/home/me/My%20Dir", ShellEvent::cwd("/home/me/My Dir")},
                     {"empty host", "file:///tmp", ShellEvent::cwd("/tmp")},
                     {"own name in other case", "file://STUDIO.lan/srv", ShellEvent::cwd("/srv")},
                     {"another host", "file://elsewhere/tmp", std::nullopt},
                     {"bare absolute path", "/tmp", ShellEvent::cwd("/tmp")},
                     {"relative path", "tmp", std::nullopt},
                     {"another scheme", "http://localhost/tmp", std::nullopt},
                 });
}

TEST(ShellEvent, EqualityComparesTheCaseAndItsPayloadOnly)
{
    EXPECT_EQ(ShellEvent::commandEnd(0), ShellEvent::commandEnd(0));
    // Status 0 means success and a missing status means unknown, so the two must not compare
    // equal.
    EXPECT_NE(ShellEvent::commandEnd(0), ShellEvent::commandEnd(std::nullopt));
    EXPECT_NE(ShellEvent::cwd("/a"), ShellEvent::remoteHost("/a"));
    // An empty host is still a host that is present, unlike nullopt. The tabName line below makes
    // the same distinction with a null QString.
    EXPECT_NE(ShellEvent::ssh(std::nullopt), ShellEvent::ssh(QStringLiteral("")));
    EXPECT_NE(controlEvent(QuorCommand::widget(0, "stats")), controlEvent(QuorCommand::widget(0, "cam")));
    // The same text under two verbs: the kind has to take part in the comparison.
    EXPECT_NE(controlEvent(QuorCommand::theme("x")), controlEvent(QuorCommand::prompt("x")));
    EXPECT_NE(controlEvent(QuorCommand::tabName(std::nullopt)), controlEvent(QuorCommand::tabName(QString())));

    // Fields another case uses do not make two events differ.
    ShellEvent start = ShellEvent::promptStart();
    start.text = QStringLiteral("left over");
    start.exit = 3;
    EXPECT_EQ(start, ShellEvent::promptStart());
    QuorCommand hack = QuorCommand::hack();
    hack.slot = 4;
    EXPECT_EQ(hack, QuorCommand::hack());
}
