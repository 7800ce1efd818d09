// Feeds arbitrary shell reports (OSC 7, 133, 1337, 7717) through the parser, the command tracker and
// the command redactor, as the tab's bridge does. The first byte picks the code; the rest is the
// payload. Masked text stays within the cut, and one report must never take long: run with a
// per-input time limit (scripts/fuzz.sh).
#include "core/base/Graphemes.h"
#include "core/shell/CommandRedactor.h"
#include "core/shell/CommandTracker.h"
#include "core/shell/ShellOSC.h"

#include <QDateTime>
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

void checkRedaction(const QString& text)
{
    const QString once = CommandRedactor::redact(text);
    // Nothing past the cut comes back: each masked value is at least one character and becomes four.
    require(Graphemes::count(once) <= 4 * CommandRedactor::maxLength);
    require(Graphemes::count(CommandRedactor::redact(once)) <= 4 * CommandRedactor::maxLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 code = ShellOSC::codes[data[0] % ShellOSC::codes.size()];
    const QString payload = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    checkRedaction(payload);
    const std::optional<ShellEvent> event =
        ShellOSC::parse(code, payload, QStringLiteral("tok"), QStringLiteral("host"));
    if (!event)
        return 0;
    static CommandTracker tracker;
    static qint64 row = 0;
    const qint64 at = row++;
    tracker.handle(*event, at, QDateTime::fromSecsSinceEpoch(at));
    for (const CommandRecord& record : tracker.records())
        require(Graphemes::count(record.command) <= 4 * CommandRedactor::maxLength);
    return 0;
}
