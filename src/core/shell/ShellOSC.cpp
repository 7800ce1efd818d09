#include "core/shell/ShellOSC.h"

#include "core/base/StrictDecode.h"
#include "core/network/SSH.h"
#include "core/shell/LocalCwd.h"
#include "core/shell/TabName.h"
#include "core/theme/PromptStyle.h"

#include <QStringList>
#include <limits>

namespace ShellOSC {

namespace {

// A decimal integer: optional "+" or "-", then ASCII digits only, within 64 bits. No blanks, no other
// scripts' digits; anything else is none.
std::optional<qint64> decimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate as a negative number so the minimum, whose magnitude has no positive twin, fits.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        const int digit = ch.unicode() - u'0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<ShellEvent> promptMark(const QString& payload)
{
    const QStringList fields = payload.split(u';');
    const QString& mark = fields.first();
    if (mark == u"A")
        return ShellEvent::promptStart();
    if (mark == u"B")
        return ShellEvent::inputStart();
    if (mark == u"C")
        return ShellEvent::outputStart();
    if (mark == u"D")
        return ShellEvent::commandEnd(fields.size() > 1 ? decimal(fields[1]) : std::nullopt);
    return std::nullopt;
}

std::optional<ShellEvent> hostOrCommandReport(const QString& payload)
{
    static const QString remoteHost = QStringLiteral("RemoteHost=");
    static const QString currentCommand = QStringLiteral("CurrentCommand=");
    if (payload.startsWith(remoteHost))
        return ShellEvent::remoteHost(payload.mid(remoteHost.size()));
    if (payload.startsWith(currentCommand)) {
        if (auto line = StrictDecode::base64Text(QStringView(payload).mid(currentCommand.size())))
            return ShellEvent::currentCommand(*line);
    }
    return std::nullopt;
}

bool isPromptChoice(const QString& choice)
{
    return choice == u"mine" || choice == u"keep" || choice == u"auto" || PromptStyle::acceptedNames().contains(choice);
}

// A widget kind's id: lower-case letters and digits, at most 32. Whether a kind of that id exists is the
// drawer's to say: the kinds are listed by the application, above this room.
bool isKindId(const QString& id)
{
    if (id.isEmpty() || id.size() > 32)
        return false;
    for (const QChar c : id)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

// The snapshot path must be an absolute ".png" without a parent step. A NUL would end the path at the C
// level and let "/x\0.png" write "/x", so it is refused as well.
bool isSnapPath(const QString& path)
{
    return path.startsWith(u'/') && path.endsWith(u".png") && !path.contains(u"/../") && !path.contains(QChar(0));
}

ShellEvent control(const QString& verb, const QStringList& args)
{
    const auto arg = [&args](qsizetype index) -> std::optional<QString> {
        return index < args.size() ? std::optional<QString>(args[index]) : std::nullopt;
    };
    const auto reject = [&verb] { return ShellEvent::rejected(verb); };

    if (verb == u"ssh") {
        // After the host, "p=<port>", "i=<identity path in base64>" and "J=<jump hosts>" as the user's ssh
        // had them; a report whose host or options fail their checks counts as one without a host.
        const std::optional<QString> host = arg(0);
        SSH::Options options;
        bool readable = true;
        for (qsizetype i = 1; i < args.size(); ++i) {
            const QString& field = args[i];
            if (field.startsWith(u"p="))
                options.port = field.mid(2);
            else if (field.startsWith(u"J="))
                options.jump = field.mid(2);
            else if (field.startsWith(u"i=")) {
                const auto path = StrictDecode::base64Text(field.mid(2));
                readable = readable && path.has_value();
                options.identity = path.value_or(QString());
            }
        }
        const bool safe = host && isSafeHost(*host) && readable && SSH::isSafe(options);
        return ShellEvent::ssh(safe ? host : std::nullopt, options);
    }
    if (verb == u"prompt-ready")
        return ShellEvent::promptReady();
    if (verb == u"theme") {
        if (const auto name = arg(0))
            return ShellEvent::control(QuorCommand::theme(*name));
        return reject();
    }
    if (verb == u"prompt") {
        if (const auto choice = arg(0); choice && isPromptChoice(*choice))
            return ShellEvent::control(QuorCommand::prompt(*choice));
        return reject();
    }
    if (verb == u"widget") {
        // Slots are 1 to 5 on the wire and 0 to 4 in the drawer.
        const qint64 slot = args.size() >= 2 ? decimal(args[0]).value_or(0) : 0;
        const QString kind = args.size() >= 2 ? args[1] : QString();
        if (slot >= 1 && slot <= 5 && isKindId(kind))
            return ShellEvent::control(QuorCommand::widget(slot - 1, kind));
        return reject();
    }
    if (verb == u"hack")
        return ShellEvent::control(QuorCommand::hack());
    if (verb == u"drawer")
        return ShellEvent::control(QuorCommand::drawer());
    if (verb == u"clear")
        return ShellEvent::control(QuorCommand::clear());
    if (verb == u"snap") {
        const auto path = arg(0) ? StrictDecode::base64Text(*arg(0)) : std::nullopt;
        if (path && isSnapPath(*path))
            return ShellEvent::control(QuorCommand::snap(*path));
        return reject();
    }
    if (verb == u"tabname") {
        const std::optional<QString> encoded = arg(0);
        if (!encoded || encoded->isEmpty())
            return ShellEvent::control(QuorCommand::tabName(std::nullopt));
        if (const auto name = StrictDecode::base64Text(*encoded))
            return ShellEvent::control(QuorCommand::tabName(TabName::clean(*name)));
        return reject();
    }
    return reject(); // an unknown verb is its own reason
}

ShellEvent controlReport(const QString& payload, const QString& token)
{
    QStringList fields = payload.split(u';');
    // Without a token the channel is closed: a remote shell never holds it, so commands typed there fail.
    if (fields.size() < 2 || token.isEmpty() || fields.first() != token)
        return ShellEvent::rejected(QStringLiteral("token"));
    const QString verb = fields[1];
    fields.remove(0, 2);
    return control(verb, fields);
}

} // namespace

std::optional<ShellEvent> parse(qint64 code, const QString& payload, const QString& token, const QString& localHostName)
{
    switch (code) {
    case 7:
        if (auto path = LocalCwd::reportedPath(payload, localHostName))
            return ShellEvent::cwd(*path);
        return std::nullopt;
    case 133:
        return promptMark(payload);
    case 1337:
        return hostOrCommandReport(payload);
    case controlCode:
        return controlReport(payload, token);
    default:
        return std::nullopt;
    }
}

} // namespace ShellOSC
