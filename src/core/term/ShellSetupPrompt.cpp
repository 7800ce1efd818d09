// The prompt half of ShellSetup: which prompt the shells draw, the state files the zsh integration reads
// when it draws one, and how a change reaches shells that are already running.
#include "core/base/StateFile.h"
#include "core/base/StrictDecode.h"
#include "core/shell/HazardPolicy.h"
#include "core/shell/PromptCharPolicy.h"
#include "core/shell/PromptSelection.h"
#include "core/shell/SessionContext.h"
#include "core/term/ShellSetup.h"
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeCodec.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/types.h>

namespace ShellSetup {

namespace {

// A start-up file bigger than this is no hand-written .zshrc; it is not read on every prompt decision.
constexpr qint64 maxZshFileSize = 4 * 1024 * 1024;

std::function<bool(qint32, int)>& signalSender()
{
    static std::function<bool(qint32, int)> sender;
    return sender;
}

bool sendSignal(qint32 pid, int signal)
{
    // Only a real process id: kill(2) treats 0 and negative ids as whole process groups.
    if (pid <= 0)
        return false;
    if (signalSender())
        return signalSender()(pid, signal);
    return ::kill(static_cast<pid_t>(pid), signal) == 0;
}

// The framework a start-up file loads; none for a missing, special, huge or non-UTF-8 file.
std::optional<QString> frameworkIn(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxZshFileSize)
        return std::nullopt; // a FIFO or device would block the main thread
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QString> text = StrictDecode::utf8(file.read(maxZshFileSize));
    if (!text)
        return std::nullopt;
    if (text->contains(QLatin1StringView("powerlevel10k")) || text->contains(QLatin1StringView("p10k")))
        return QStringLiteral("Powerlevel10k");
    if (text->contains(QLatin1StringView("starship init")))
        return QStringLiteral("Starship");
    if (text->contains(QLatin1StringView("oh-my-posh")))
        return QStringLiteral("Oh My Posh");
    return std::nullopt;
}

std::optional<QString> firstFramework()
{
    const QDir folder(origZdotdir());
    for (const char* name : {".zshrc", ".zshenv", ".zprofile"}) {
        if (auto found = frameworkIn(folder.filePath(QString::fromLatin1(name))))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> storedText(const QString& key)
{
    const QVariant value = ud().object(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt; // absent, or a value no version of the program writes
    return value.toString();
}

QString currentThemeID()
{
    return storedText(themeKey).value_or(defaultThemeID);
}

// Every state file is replaced whole (StateFile): a shell that reads it meanwhile sees the old or the new one.
void writeStateFile(const QString& name, const QByteArray& content)
{
    if (!QDir().mkpath(stateFolder()))
        return;
    StateFile::replace(QDir(stateFolder()).filePath(name), content);
}

bool breaksLine(QChar ch)
{
    const QChar::Category category = ch.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

QString promptThemeLine(const ThemeCatalog& catalog, const QString& themeID)
{
    // An id that would split into two fields is written as the fallback theme rather than shift every
    // colour after it.
    const bool usable = isFileSafeID(themeID);
    const CyberTheme theme = usable ? catalog.theme(themeID) : catalog.builtIns().constFirst();
    const PromptStyle style = PromptStyle::parse(promptStyle(catalog)).value_or(theme.prompt.style);
    const QStringList fields{
        usable ? themeID : theme.id,         style.rawValue(),
        ThemeCodec::hex(theme.prompt.path),  ThemeCodec::hex(theme.prompt.git),
        ThemeCodec::hex(theme.prompt.ok),    ThemeCodec::hex(theme.prompt.fail),
        ThemeCodec::hex(theme.prompt.muted), PromptCharPolicy::sanitize(theme.prompt.character, QStringLiteral(">")),
        ThemeCodec::hex(theme.warning),      ThemeCodec::hex(theme.bg),
    };
    return fields.join(u' ');
}

QString themeList(const ThemeCatalog& catalog)
{
    QStringList lines;
    const auto add = [&lines](const CyberTheme& theme, const QString& kind) {
        if (isFileSafeID(theme.id)) // `quor theme` matches ids exactly; a broken one cannot be chosen anyway
            lines.append(theme.id + u'\t' + fileSafeName(theme.name) + u'\t' + kind);
    };
    for (const CyberTheme& theme : catalog.builtIns())
        add(theme, QStringLiteral("built-in"));
    for (const CyberTheme& theme : catalog.user())
        add(theme, QStringLiteral("mine"));
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

QString styleTitleOrText(const QString& choice)
{
    if (const auto style = PromptStyle::parse(choice))
        return style->title();
    return choice;
}

bool isUserPrompt(const QString& choice)
{
    return choice == u"keep" || choice == u"mine";
}

void logSignal(qint32 pid)
{
    qInfo("QuorTerm: SIGUSR1 → zsh %d (prompt reload)", int(pid));
}

QList<ShellSessions::Session*> registered()
{
    return sessions() ? sessions()->all() : QList<ShellSessions::Session*>{};
}

} // namespace

bool userHasPromptFramework()
{
    return firstFramework().has_value();
}

QString userPromptName()
{
    return firstFramework().value_or(QStringLiteral("zsh default"));
}

QString canonicalPromptStyle(const ThemeCatalog& catalog, const std::optional<QString>& choice)
{
    if (!choice || choice->toLower() != u"theme")
        return PromptSelection::canonical(choice, false, PromptStyle::builtin);
    const CyberTheme theme = catalog.theme(currentThemeID());
    return PromptSelection::canonical(choice, userHasPromptFramework(), theme.prompt.style);
}

QString promptStyle(const ThemeCatalog& catalog)
{
    return canonicalPromptStyle(catalog, storedText(PromptSelection::key()));
}

void setPromptStyle(const ThemeCatalog& catalog, const QString& choice)
{
    const QString old = promptStyle(catalog);
    const QString next = canonicalPromptStyle(catalog, choice);
    ud().set(PromptSelection::key(), next);
    const std::optional<QString> readBack = storedText(PromptSelection::key());
    const QString resolved = canonicalPromptStyle(catalog, readBack);
    if (readBack != resolved)
        ud().set(PromptSelection::key(), resolved);
    writePromptStyle(catalog);
    if (next != old)
        applyPromptChange(catalog, old, next);
}

bool wouldUseNative(const QString& style)
{
    if (!integrationEnabled())
        return false;
    if (isUserPrompt(style))
        return false;
    if (style == u"theme")
        return true;
    if (!PromptStyle::fromRawValue(style))
        return !userHasPromptFramework();
    return true;
}

void writePromptStyle(const ThemeCatalog& catalog)
{
    writeStateFile(promptStyleFileName, promptStyle(catalog).toUtf8());
}

void writeHazard()
{
    HazardPolicy::writeStateFile(stateFolder(), ud());
}

void writePromptTheme(const ThemeCatalog& catalog, const QString& themeID)
{
    writeStateFile(promptThemeFileName, promptThemeLine(catalog, themeID).toUtf8());
    writePromptStyle(catalog);
    writeHazard();
}

void writeThemeList(const ThemeCatalog& catalog)
{
    writeStateFile(themeListFileName, themeList(catalog).toUtf8());
}

bool isFileSafeID(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (const QChar ch : id) {
        if (ch.isSpace() || breaksLine(ch))
            return false;
    }
    return true;
}

QString fileSafeName(const QString& name)
{
    QString safe = name;
    for (QChar& ch : safe) {
        if (breaksLine(ch))
            ch = u' ';
    }
    return safe;
}

void restartShellForPromptChange(bool native, ShellSessions::Session& session)
{
    // A command started with the window (an editor, a build) is the user's work, not a prompt to redraw.
    if (session.runsOwnCommand())
        return;
    SessionContext& model = session.model();
    const auto& running = model.tracker().running();
    if (running && running->started) {
        model.showToast(QStringLiteral("Prompt changes after the running command — or Shell ▸ Restart Shell"), 6);
        session.setPendingPromptRestart(true);
        return;
    }
    // A restart hangs up the shell's jobs: never without asking.
    if (const int jobs = session.backgroundJobs(); jobs > 0 && !session.confirmRestart(jobs)) {
        model.showToast(QStringLiteral("Prompt changes after Shell ▸ Restart Shell — your background jobs keep "
                                       "running"),
                        6);
        session.setPendingPromptRestart(false);
        return;
    }
    qInfo("QuorTerm: restarting shell for prompt change (native=%d)", native ? 1 : 0);
    const QString lead = native ? QStringLiteral("Prompt: Cyberpunk — shell restarted in ")
                                : QStringLiteral("Prompt: yours — shell restarted in ");
    model.showToast(lead + model.displayCwd(), 3);
    // This restart already brings the new prompt; a deferred one left from earlier would restart the
    // fresh shell again at its first prompt.
    session.setPendingPromptRestart(false);
    session.restartShell();
}

void applyPromptChange(const ThemeCatalog& catalog, const QString& from, const QString& to)
{
    writePromptTheme(catalog, currentThemeID());
    const bool newNative = wouldUseNative(to);
    const bool oldNative = wouldUseNative(from);

    int signalled = 0;
    for (ShellSessions::Session* session : registered()) {
        if (!session || !session->hasView())
            continue;
        if (!newNative) {
            if (session->promptHandlerReady() || oldNative)
                restartShellForPromptChange(false, *session);
        } else if (session->promptHandlerReady()) {
            const qint32 pid = session->model().shellPID();
            if (sendSignal(pid, SIGUSR1)) {
                logSignal(pid);
                ++signalled;
            }
        } else {
            restartShellForPromptChange(true, *session);
        }
    }

    if (signalled > 0)
        SessionContext::active().showToast(QStringLiteral("Prompt: ") + styleTitleOrText(to), 2);
    if (!oldNative && !newNative && isUserPrompt(to))
        SessionContext::active().showToast(QStringLiteral("Prompt: keep mine (this shell unchanged)"), 3);
}

bool signalPromptReloadIfReady(const std::optional<QString>& toast)
{
    const QList<ShellSessions::Session*> all = registered();
    if (all.isEmpty())
        return false;
    int signalled = 0;
    for (ShellSessions::Session* session : all) {
        if (!session || !session->promptHandlerReady())
            continue;
        const qint32 pid = session->model().shellPID();
        if (sendSignal(pid, SIGUSR1)) {
            logSignal(pid);
            ++signalled;
        }
    }
    if (signalled == 0)
        return false;
    if (toast)
        SessionContext::active().showToast(*toast, 2);
    return true;
}

void hazardChanged(const ThemeCatalog& catalog)
{
    writeHazard();
    if (!wouldUseNative(promptStyle(catalog)))
        return; // the user's own prompt does not read the hazard file
    signalPromptReloadIfReady(ud().boolValue(HazardPolicy::autoKey)
                                  ? QStringLiteral("Hazard Mode: auto for root / production hosts")
                                  : QStringLiteral("Hazard Mode: auto off"));
}

void setSignalSender(std::function<bool(qint32 pid, int signal)> sender)
{
    signalSender() = std::move(sender);
}

} // namespace ShellSetup
