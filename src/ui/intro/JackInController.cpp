/*
 * Plays a scripted text into a terminal view while the shell's own output is held back. Once the
 * gate agrees, scheduleNext asks the player for one step at a time, waits its delay, feeds the
 * text and calls itself again. The last step ends in end() directly, an interruption goes through
 * skip() first, and end() undoes what the start set up. m_player doubles as the playing flag:
 * later callbacks test it and do nothing once it is empty.
 */
#include "ui/intro/JackInController.h"

#include "core/term/JackInIntro.h"
#include "core/term/LoginName.h"
#include "platform/Defaults.h"
#include "ui/kit/ModifierKeys.h"
#include "ui/term/TerminalView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>

JackInController::JackInController(Defaults& defaults, Scheduler scheduler, std::function<QString()> loginName,
                                   QObject* parent)
    : QObject(parent), m_defaults(defaults), m_schedule(std::move(scheduler)), m_loginName(std::move(loginName))
{
    if (!m_schedule)
        m_schedule = [this](double seconds, std::function<void()> work) -> Token {
            // The token's value means nothing; its lifetime does. The timer holds a weak reference
            // and still fires after the token is dropped, but then skips the work. Seconds are
            // rounded to whole milliseconds, so 0.25 becomes 250.
            auto token = std::make_shared<int>(0);
            QTimer::singleShot(int(std::lround(seconds * 1000)), this,
                               [alive = std::weak_ptr<int>(token), work = std::move(work)] {
                                   if (!alive.expired())
                                       work();
                               });
            return token;
        };
    if (!m_loginName)
        m_loginName = [] { return LoginName::current(); };
}

JackInController::~JackInController()
{
    // A controller destroyed in mid-intro still has to release the view's output and take its
    // handlers off.
    end();
}

bool JackInController::enabled() const
{
    // The stored type counts too: a string "true" or a number 1 reads as off.
    const QVariant value = m_defaults.object(JackInIntro::enabledKey);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

void JackInController::beginIfFirstShell(TerminalView* view)
{
    if (view)
        beginIfFirstShell(*view);
}

void JackInController::beginIfFirstShell(TerminalView& view)
{
    if (!m_gate.shouldPlay(enabled()))
        return;
    const QVariant handle = m_defaults.object(JackInIntro::handleKey);
    // A stored handle that is not a string is treated as absent; the login name is passed in
    // either case.
    const QString name = JackInIntro::displayName(
        handle.typeId() == QMetaType::QString ? std::optional(handle.toString()) : std::nullopt, m_loginName());

    m_tv = &view;
    m_player.emplace(name);
    view.holdOutput();
    QPointer<JackInController> self(this);
    // The view keeps this handler and may outlive the controller, hence the guarded pointer.
    const auto skipWhilePlaying = [self] {
        if (self && self->m_player)
            self->skip();
    };
    view.setWillSendUserInput(skipWhilePlaying);
    view.setOutputCapHandler(skipWhilePlaying);
    // The filter sits on the application, so it sees the keys of every window; inIntroWindow
    // narrows them down to the view's.
    qApp->installEventFilter(this);
    m_keyMonitor = true;
    m_safetyWork = m_schedule(JackInIntro::maxHoldSeconds, [self] {
        if (self)
            self->skip();
    });
    scheduleNext();
}

void JackInController::scheduleNext()
{
    if (!m_player)
        return;
    const std::optional<JackInIntro::Step> step = m_player->next();
    if (!step) {
        end();
        return;
    }
    QPointer<JackInController> self(this);
    // Storing the new token drops that of the step that has just run, so m_stepWork refers to the
    // one step still waiting.
    m_stepWork = m_schedule(step->delay, [self, text = step->text] {
        if (!self || !self->m_player)
            return;
        self->feed(text);
        self->scheduleNext();
    });
}

void JackInController::skip()
{
    if (!m_player)
        return;
    const std::optional<QString> text = m_player->skip();
    if (text && !text->isEmpty())
        feed(*text);
    end();
}

// May be called when nothing plays, as the destructor does. The player and the view's handlers are
// cleared before releaseOutput, so nothing the release sets off can run skip again.
void JackInController::end()
{
    m_stepWork.reset();
    m_safetyWork.reset();
    if (m_keyMonitor) {
        // The application object may already be gone when the destructor gets here.
        if (qApp)
            qApp->removeEventFilter(this);
        m_keyMonitor = false;
    }
    m_player.reset();
    if (TerminalView* view = m_tv.data()) {
        view->setWillSendUserInput({});
        view->setOutputCapHandler({});
        view->releaseOutput();
    }
    m_tv.clear();
}

void JackInController::feed(const QString& text)
{
    if (TerminalView* view = m_tv.data())
        view->feed(text.toUtf8());
}

// The application filter can see a key at the native window as well as at a widget, so both kinds
// of receiver are matched against the view's top-level window.
bool JackInController::inIntroWindow(QObject* receiver) const
{
    const TerminalView* view = m_tv.data();
    if (!view)
        return false;
    const QWidget* top = view->window();
    if (const auto* widget = qobject_cast<const QWidget*>(receiver))
        return widget->window() == top;
    if (const auto* window = qobject_cast<const QWindow*>(receiver))
        return window == top->windowHandle();
    return false;
}

// Qt's letter codes are those of the capitals whatever Shift does, so Key_C (0x43) is mapped to
// "c". Codes above the Unicode range, such as Key_Return (0x01000004), have no character and give
// nothing.
std::optional<QString> JackInController::charactersIgnoringModifiers(const QKeyEvent& key)
{
    const int code = key.key();
    if (code >= Qt::Key_A && code <= Qt::Key_Z)
        return QString(QChar(u'a' + (code - Qt::Key_A)));
    if (code >= 0x20 && code <= 0x10FFFF) {
        const char32_t scalar = char32_t(code);
        return QString::fromUcs4(&scalar, 1);
    }
    return std::nullopt;
}

// Qt offers a key as ShortcutOverride before its KeyPress. A key that is not swallowed ends the
// intro at the first, and its KeyPress then passes through with no player left; a swallowed one is
// claimed at the first and stopped at the second.
bool JackInController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    if (!m_player || !inIntroWindow(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (ModifierKeys::alone(key->key()))
        return false; // a modifier on its own is not a key press yet
    // Ctrl+Shift chords here stand for the other platform's command key.
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::ShiftModifier;
    const bool command = (key->modifiers() & chord) == chord;
    const bool swallow = JackInIntro::swallowsKey(command, charactersIgnoringModifiers(*key));
    if (type == QEvent::ShortcutOverride) {
        if (!swallow) {
            skip(); // and the chord's own action runs
            return false;
        }
        // No shortcut may take a swallowed key; its key press comes next and ends the intro.
        key->accept();
        return true;
    }
    skip();
    return swallow;
}
