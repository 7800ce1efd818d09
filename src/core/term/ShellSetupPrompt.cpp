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

namespace {

// A start-up file bigger than this is no hand-written .zshrc; it is not read on every prompt decision.
constexpr qint64 maxZshFileSize = 4 * 1024 * 1024;

// The framework a start-up file loads; none for a missing, special, huge or non-UTF-8 file.
std::optional<QString> frameworkIn(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxZshFileSize)
        return std::nullopt; // a FIFO or device would block the main thread
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The read is capped as well as the size check, because the file can grow between the two.
    const std::optional<QString> text = StrictDecode::utf8(file.read(maxZshFileSize));
    if (!text)
        return std::nullopt;
    // Plain substring tests, taken in order: a file that mentions both p10k and `starship init`
    // counts as Powerlevel10k.
    if (text->contains(QLatin1StringView("powerlevel10k")) || text->contains(QLatin1StringView("p10k")))
        return QStringLiteral("Powerlevel10k");
    if (text->contains(QLatin1StringView("starship init")))
        return QStringLiteral("Starship");
    if (text->contains(QLatin1StringView("oh-my-posh")))
        return QStringLiteral("Oh My Posh");
    return std::nullopt;
}

// Looks through the start-up files in the folder ShellSetup::origZdotdir names and stops at the
// first that loads a framework, so .zshrc wins over the other two. Nothing is cached: each call
// reads the disk again and sees edits made since the last one.
std::optional<QString> firstFramework()
{
    const QDir folder(ShellSetup::origZdotdir());
    for (const char* name : {".zshrc", ".zshenv", ".zprofile"}) {
        if (auto found = frameworkIn(folder.filePath(QString::fromLatin1(name))))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> storedText(const Defaults& defaults, const QString& key)
{
    const QVariant value = defaults.object(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt; // absent, or a value no version of the program writes
    return value.toString();
}

// The stored id is returned unchecked; it may contain spaces or name no theme, so promptThemeLine
// tests it before writing it.
QString currentThemeID(const Defaults& defaults)
{
    return storedText(defaults, ShellSetup::themeKey).value_or(ShellSetup::defaultThemeID);
}

// Every state file is replaced whole (StateFile): a shell that reads it meanwhile sees the old or the new one.
void writeStateFile(const QString& name, const QByteArray& content)
{
    // When the folder cannot be made the write is dropped, and callers are not told.
    if (!QDir().mkpath(ShellSetup::stateFolder()))
        return;
    StateFile::replace(QDir(ShellSetup::stateFolder()).filePath(name), content);
}

// Other_Control covers newline, carriage return and escape, and also tab, which separates the
// fields of the theme list. The two separator categories are U+2028 and U+2029.
bool breaksLine(QChar ch)
{
    const QChar::Category category = ch.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

QString themeList(const ThemeCatalog& catalog)
{
    QStringList lines;
    const auto add = [&lines](const CyberTheme& theme, const QString& kind) {
        if (ShellSetup::isFileSafeID(
                theme.id)) // `quor theme` matches ids exactly; a broken one cannot be chosen anyway
            lines.append(theme.id + u'\t' + ShellSetup::fileSafeName(theme.name) + u'\t' + kind);
    };
    for (const CyberTheme& theme : catalog.builtIns())
        add(theme, QStringLiteral("built-in"));
    for (const CyberTheme& theme : catalog.user())
        add(theme, QStringLiteral("mine"));
    // The last line ends in a newline too, so a reader that goes line by line gets it whole; an
    // empty list gives an empty file, not a blank line.
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

QString styleTitleOrText(const QString& choice)
{
    if (const auto style = PromptStyle::parse(choice))
        return style->title();
    return choice;
}

// An exact, case-sensitive match, so it expects a choice that has already been through
// canonicalPromptStyle.
bool isUserPrompt(const QString& choice)
{
    return choice == u"keep" || choice == u"mine";
}

void logSignal(qint32 pid)
{
    qInfo("QuorTerm: SIGUSR1 → zsh %d (prompt reload)", int(pid));
}

} // namespace

bool ShellSetup::sendSignal(qint32 pid, int signal) const
{
    // Only a real process id: kill(2) treats 0 and negative ids as whole process groups.
    if (pid <= 0)
        return false;
    // The probe takes the place of kill(2) when it is set. It comes after the id check, so it is
    // not handed 0 or a negative id either.
    if (probes.sendSignal)
        return probes.sendSignal(pid, signal);
    return ::kill(static_cast<pid_t>(pid), signal) == 0;
}

QList<ShellSessions::Session*> ShellSetup::registered() const
{
    return m_sessions ? m_sessions->all() : QList<ShellSessions::Session*>{};
}

void ShellSetup::toastFocused(const QString& text, double seconds) const
{
    if (SessionContext* focused = m_sessions ? m_sessions->focused() : nullptr)
        focused->showToast(text, seconds);
}

// Builds one line of ten fields separated by single spaces. Fields are known by position alone, so
// none may be empty or contain a space, and a new one changes what the reader must expect. A
// stored choice of `theme` is resolved through the stored theme id, not through `themeID`, so a
// caller switching themes has to store the new id first.
QString ShellSetup::promptThemeLine(const ThemeCatalog& catalog, const QString& themeID) const
{
    // An id that would split into two fields is written as the fallback theme rather than shift every
    // colour after it.
    const bool usable = isFileSafeID(themeID);
    // The fallback needs at least one built-in theme: constFirst() on an empty list is undefined.
    const CyberTheme theme = usable ? catalog.theme(themeID) : catalog.builtIns().constFirst();
    // A choice that does not parse as a style leaves the theme's own style in the field.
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

bool ShellSetup::userHasPromptFramework()
{
    return firstFramework().has_value();
}

QString ShellSetup::userPromptName()
{
    return firstFramework().value_or(QStringLiteral("zsh default"));
}

QString ShellSetup::canonicalPromptStyle(const Defaults& defaults, const ThemeCatalog& catalog,
                                         const std::optional<QString>& choice)
{
    // Only a choice of `theme`, in any letter case, costs a read of the start-up files and a theme
    // look-up. Everything else, an absent choice included, goes in with fixed arguments: no
    // framework and the built-in style.
    if (!choice || choice->toLower() != u"theme")
        return PromptSelection::canonical(choice, false, PromptStyle::builtin);
    const CyberTheme theme = catalog.theme(currentThemeID(defaults));
    return PromptSelection::canonical(choice, userHasPromptFramework(), theme.prompt.style);
}

QString ShellSetup::canonicalPromptStyle(const ThemeCatalog& catalog, const std::optional<QString>& choice) const
{
    return canonicalPromptStyle(m_defaults, catalog, choice);
}

// The stored text is made canonical on every read, so callers can compare the results directly
// even when the defaults hold another spelling.
QString ShellSetup::promptStyle(const Defaults& defaults, const ThemeCatalog& catalog)
{
    return canonicalPromptStyle(defaults, catalog, storedText(defaults, PromptSelection::key()));
}

QString ShellSetup::promptStyle(const ThemeCatalog& catalog) const
{
    return promptStyle(m_defaults, catalog);
}

void ShellSetup::setPromptStyle(const ThemeCatalog& catalog, const QString& choice)
{
    // Taken before the store is touched; afterwards the old choice could no longer be told from
    // the new one.
    const QString old = promptStyle(catalog);
    const QString next = canonicalPromptStyle(catalog, choice);
    ud().set(PromptSelection::key(), next);
    const std::optional<QString> readBack = storedText(m_defaults, PromptSelection::key());
    const QString resolved = canonicalPromptStyle(catalog, readBack);
    // What came back from the store is made canonical once more and written again if it differs.
    // An absent value also counts as different, since an empty optional equals no string.
    if (readBack != resolved)
        ud().set(PromptSelection::key(), resolved);
    // The style file is rewritten even for an unchanged choice, which restores it if it was
    // missing; running shells are only disturbed when the choice really changed.
    writePromptStyle(catalog);
    if (next != old)
        applyPromptChange(catalog, old, next);
}

// Tells whether the integration, rather than the user's own set-up, would draw the prompt for
// `style`. applyPromptChange asks it about the old and the new choice and picks between signal,
// restart and nothing from the two answers.
bool ShellSetup::wouldUseNative(const QString& style) const
{
    if (!integrationEnabled())
        return false;
    if (isUserPrompt(style))
        return false;
    if (style == u"theme")
        return true;
    // Text that is neither a user prompt, `theme` nor a known style is native only when no
    // framework is found in the start-up files.
    if (!PromptStyle::fromRawValue(style))
        return !userHasPromptFramework();
    return true;
}

void ShellSetup::writePromptStyle(const ThemeCatalog& catalog) const
{
    writeStateFile(promptStyleFileName, promptStyle(catalog).toUtf8());
}

void ShellSetup::writeHazard() const
{
    HazardPolicy::writeStateFile(stateFolder(), ud());
}

// Writes the three files a prompt is drawn from. Each is replaced on its own, not as a set, so a
// reload signal belongs after the last of them.
void ShellSetup::writePromptTheme(const ThemeCatalog& catalog, const QString& themeID) const
{
    writeStateFile(promptThemeFileName, promptThemeLine(catalog, themeID).toUtf8());
    writePromptStyle(catalog);
    writeHazard();
}

void ShellSetup::writeThemeList(const ThemeCatalog& catalog)
{
    writeStateFile(themeListFileName, themeList(catalog).toUtf8());
}

bool ShellSetup::isFileSafeID(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (const QChar ch : id) {
        // A space would split the prompt theme line, a tab or newline the theme list: `neon night`
        // is refused, `neon-night` passes. breaksLine adds the control characters isSpace does not
        // cover, such as escape.
        if (ch.isSpace() || breaksLine(ch))
            return false;
    }
    return true;
}

// Spaces may stay, because a name's field in the theme list ends at a tab. Each breaking character
// becomes one space, so a name with a tab between two words keeps its length and its columns.
QString ShellSetup::fileSafeName(const QString& name)
{
    QString safe = name;
    for (QChar& ch : safe) {
        if (breaksLine(ch))
            ch = u' ';
    }
    return safe;
}

void ShellSetup::restartShellForPromptChange(bool native, ShellSessions::Session& session)
{
    // A command started with the window (an editor, a build) is the user's work, not a prompt to redraw.
    if (session.runsOwnCommand())
        return;
    SessionContext& model = session.model();
    const auto& running = model.tracker().running();
    // A restart now would kill the running command, so it is only marked as pending. A command
    // that is known but has not started does not hold the restart back.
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
        // A refusal also cancels a restart deferred earlier, which would otherwise end the jobs
        // the user has just chosen to keep.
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

void ShellSetup::applyPromptChange(const ThemeCatalog& catalog, const QString& from, const QString& to)
{
    // The files go first: a shell that gets SIGUSR1 may read them at once and would draw the old
    // prompt again.
    writePromptTheme(catalog, currentThemeID(m_defaults));
    const bool newNative = wouldUseNative(to);
    const bool oldNative = wouldUseNative(from);

    int signalled = 0;
    for (ShellSessions::Session* session : registered()) {
        if (!session || !session->hasView())
            continue;
        // A shell with the handler, or one set up under a native choice, must restart to get the
        // user's prompt back. Going from `theme` to `keep` with the integration on gives oldNative
        // true and newNative false, so every session with a view is restarted. Without a handler
        // and with both false, the shell is left alone.
        if (!newNative) {
            if (session->promptHandlerReady() || oldNative)
                restartShellForPromptChange(false, *session);
        } else if (session->promptHandlerReady()) {
            const qint32 pid = session->model().shellPID();
            // A failed signal is not counted and does not lead to a restart; if none gets through,
            // no toast claims a change.
            if (sendSignal(pid, SIGUSR1)) {
                logSignal(pid);
                ++signalled;
            }
        } else {
            restartShellForPromptChange(true, *session);
        }
    }

    if (signalled > 0)
        toastFocused(QStringLiteral("Prompt: ") + styleTitleOrText(to), 2);
    if (!oldNative && !newNative && isUserPrompt(to))
        toastFocused(QStringLiteral("Prompt: keep mine (this shell unchanged)"), 3);
}

// Unlike applyPromptChange this never restarts a shell, and it also signals sessions that have no
// view. True means at least one signal was sent, not that a prompt was redrawn; the toast appears
// only then.
bool ShellSetup::signalPromptReloadIfReady(const std::optional<QString>& toast)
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
        toastFocused(*toast, 2);
    return true;
}

void ShellSetup::hazardChanged(const ThemeCatalog& catalog)
{
    // Written even when the user's own prompt is in use, so that a later switch to a native one
    // finds the current setting.
    writeHazard();
    if (!wouldUseNative(promptStyle(catalog)))
        return; // the user's own prompt does not read the hazard file
    signalPromptReloadIfReady(ud().boolValue(HazardPolicy::autoKey)
                                  ? QStringLiteral("Hazard Mode: auto for root / production hosts")
                                  : QStringLiteral("Hazard Mode: auto off"));
}
