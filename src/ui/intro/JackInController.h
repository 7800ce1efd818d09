#pragma once
// Plays the jack-in intro in the terminal of the first shell the program starts, once per run and only
// when the user turned it on. From before the shell's first byte its output is held, so the first
// prompt comes after the intro; a key in that window, typed or pasted input, a burst of held output,
// the shell's exit or a 6 s safety timer end it at once. Main thread only.
//
//   beginIfFirstShell --gate--> playing: step, wait, step ... --last step--> end: release the output
//                                  |  key / input / output cap / safety / exit
//                                  +--> skip: wipe the half line, print the banner --> end
#include "core/term/JackInGate.h"
#include "core/term/JackInPlayer.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class QKeyEvent;
class TerminalView;

class JackInController : public QObject {
    Q_OBJECT
public:
    // Runs `work` on the main thread after `seconds`; dropping the returned token cancels it.
    using Token = std::shared_ptr<void>;
    using Scheduler = std::function<Token(double seconds, std::function<void()> work)>;

    // An absent scheduler uses Qt timers; an absent login name reads the account's.
    explicit JackInController(Defaults& defaults, Scheduler scheduler = {}, std::function<QString()> loginName = {},
                              QObject* parent = nullptr);
    ~JackInController() override;

    // "jackInIntro" when it holds a boolean; false otherwise. Read at every call.
    bool enabled() const;
    bool playing() const { return m_player.has_value(); }
    bool decided() const { return m_gate.consumed; }

    // Every shell launch calls this just before the child starts; only the run's first may play.
    void beginIfFirstShell(TerminalView& view);
    void beginIfFirstShell(TerminalView* view);
    // Ends the intro now (nothing when none plays): the shell's exit, and the controller's own hooks.
    void skip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleNext();
    void end();
    void feed(const QString& text);
    bool inIntroWindow(QObject* receiver) const;
    static std::optional<QString> charactersIgnoringModifiers(const QKeyEvent& key);

    Defaults& m_defaults;
    Scheduler m_schedule;
    std::function<QString()> m_loginName;
    JackInGate m_gate;
    std::optional<JackInPlayer> m_player;
    QPointer<TerminalView> m_tv;
    bool m_keyMonitor = false;
    Token m_stepWork;
    Token m_safetyWork;
};
