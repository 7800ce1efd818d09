// Feeds arbitrary bytes to what the panels show of outside text: a chat service's answer as the
// transcript keeps it, process lines as the processes panel lists them, and a player's tags as the
// now-playing panel shows them. The first byte picks which (a, P, m); the rest is what the peer sent.
// Whatever arrives, what is shown holds no escape sequence, control or bidi control (a chat answer keeps
// its line feeds, nothing else), cleaning it again changes nothing, and a chat line stays within its limit.
#include "core/base/OutsideText.h"
#include "core/chat/GrokChat.h"
#include "core/media/NowPlaying.h"
#include "core/system/ProcessList.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

bool bidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// Shown text: no C0 or C1 control (line feeds only where `lines`), no bidi control, no line separator in
// one line.
void requireShown(const QString& shown, bool lines)
{
    for (const char32_t c : shown.toUcs4()) {
        if (lines && c == u'\n')
            continue;
        require(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
        require(!bidiControl(c));
        require(c != 0x2028 && c != 0x2029);
    }
}

void chat(const QByteArray& bytes)
{
    // The bytes as the answer's content, and as a whole body.
    const QJsonObject message{{"role", "assistant"}, {"content", QString::fromUtf8(bytes)}};
    const QByteArray wrapped =
        QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", message}}}}}).toJson();
    for (const QByteArray& body : {wrapped, bytes}) {
        for (const int status : {200, 500}) {
            const GrokChat::Record line = GrokChat::kept(GrokChat::answer(status, body));
            requireShown(line.text, true);
            require(OutsideText::cleanLines(line.text) == line.text);
            // The kept beginning, "… (", the length and " chars)".
            require(line.text.size() <= GrokChat::recordCharacters * 8 + 32);
        }
    }
}

void processes(const QByteArray& bytes)
{
    const QStringList rows = ProcessList::rows(QString::fromUtf8(bytes));
    require(rows.size() <= ProcessList::maxRows);
    for (const QString& row : rows) {
        requireShown(row, false);
        require(OutsideText::clean(row) == row);
    }
}

void player(const QByteArray& bytes)
{
    PlayerAnswer answer;
    answer.status = QStringLiteral("Playing");
    const qsizetype third = bytes.size() / 3;
    answer.metadata[QStringLiteral("xesam:title")] = QString::fromUtf8(bytes.left(third));
    answer.metadata[QStringLiteral("xesam:artist")] = QString::fromUtf8(bytes.mid(third, third)).split(u',');
    answer.metadata[QStringLiteral("xesam:album")] = QString::fromUtf8(bytes.mid(2 * third));
    const Track track = NowPlaying::trackFrom(answer);
    for (const QString& tag : {track.title, track.artist, track.album}) {
        // What the panel's one-line fields show of each tag.
        const QString shown = OutsideText::clean(tag);
        requireShown(shown, false);
        require(OutsideText::clean(shown) == shown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0]) {
    case 'a':
        chat(rest);
        break;
    case 'P':
        processes(rest);
        break;
    case 'm':
        player(rest);
        break;
    default:
        break;
    }
    return 0;
}
