// Feeds arbitrary server bytes through the IRC line framing, the line parser, the redaction and display
// cleaning, and (as typed text) the channel-box router and the outbound line rules. None may crash, hang
// or let through what it exists to keep out.
#include "core/base/Graphemes.h"
#include "core/chat/IrcCommandRouter.h"
#include "core/chat/IrcConfig.h"
#include "core/chat/IrcOutbound.h"
#include "core/chat/IrcParser.h"
#include "core/chat/IrcRedaction.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

bool isHiddenFromDisplay(char32_t c)
{
    return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x061C || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF;
}

// Parsing counts user-perceived characters, so a space carrying a combining mark is no separator and may
// stay inside a piece; a separating space never does.
bool hasSeparatingSpace(const QString& piece)
{
    const QStringList clusters = Graphemes::split(piece);
    return clusters.contains(QStringLiteral(" "));
}

void checkParsed(const QString& line)
{
    const auto parsed = IrcParser::parse(line);
    if (!parsed)
        return;
    require(!parsed->command.isEmpty() && !hasSeparatingSpace(parsed->command));
    if (parsed->prefix)
        require(!hasSeparatingSpace(*parsed->prefix));
    for (qsizetype i = 0; i + 1 < parsed->params.size(); ++i)
        require(!parsed->params[i].isEmpty() && !hasSeparatingSpace(parsed->params[i]));
}

void checkDisplay(const QString& line)
{
    const QString shown = IrcRedaction::redact(line);
    for (const uint c : shown.toUcs4())
        require(!isHiddenFromDisplay(c));
    const QString clean = IrcRedaction::sanitizeForDisplay(line);
    require(IrcRedaction::sanitizeForDisplay(clean) == clean);
}

void checkOutbound(const QString& text)
{
    if (const auto sent = IrcOutbound::sanitizeLine(text)) {
        require(!sent->isEmpty());
        require(sent->toUtf8().size() <= IrcConfig::maxLineBytes);
        require(!sent->contains(u'\r') && !sent->contains(u'\n') && !sent->contains(QChar(u'\0')));
    }
    const IrcOutbound::CappedPaste paste = IrcOutbound::cappedPaste(text);
    require(paste.lines.size() <= IrcOutbound::maxPasteLines);
    for (const QString& message : paste.lines)
        require(!message.isEmpty() && !message.contains(u'\n') && !message.contains(u'\r'));

    const IrcRoutedInput routed = IrcCommandRouter::route(text);
    if (routed.kind == IrcRoutedInput::Kind::channelMessage && !routed.text.isEmpty()) {
        // What goes to the channel as chat neither reads as a command (a slash as a character of its own)
        // nor routes any differently itself.
        require(Graphemes::split(IrcCommandRouter::matchForm(routed.text)).value(0) != u"/");
        require(IrcCommandRouter::route(routed.text) == routed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IrcReadBuffer buffer{QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))};
    const QStringList lines = IrcParser::drainLines(buffer);
    require(buffer.bytes.size() <= IrcConfig::maxReadBufferBytes);
    for (const QString& line : lines) {
        require(!line.contains(u'\n'));
        checkParsed(line);
        checkDisplay(line);
    }

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkParsed(text);
    checkDisplay(text);
    checkOutbound(text);
    return 0;
}
