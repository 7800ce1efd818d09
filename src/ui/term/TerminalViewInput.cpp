// TerminalView: keyboard, input method, mouse, selection and clipboard.
#include "core/app/ShortcutTable.h"
#include "core/system/Clipboard.h"
#include "ui/term/Links.h"
#include "ui/term/SelectionRules.h"
#include "ui/term/TerminalView.h"
#include "vt/input/KeyEncoder.h"
#include "vt/input/MouseEncoder.h"
#include "vt/pty/PtyChild.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <limits>
#include <optional>
#include <utility>

namespace {

// X servers put NumLock on Mod2; the key event carries the server's modifier state.
constexpr quint32 kNumLockMask = 0x10;

// Keypad and NumLock have no place here: the keypad flag picks the key in keyOf(), and
// keyPressEvent() adds NumLock from the native modifiers.
vt::Mods modsOf(Qt::KeyboardModifiers m)
{
    vt::Mods out = vt::Mods::None;
    if (m & Qt::ShiftModifier)
        out |= vt::Mods::Shift;
    if (m & Qt::AltModifier)
        out |= vt::Mods::Alt;
    if (m & Qt::ControlModifier)
        out |= vt::Mods::Ctrl;
    if (m & Qt::MetaModifier)
        out |= vt::Mods::Meta;
    return out;
}

// Maps a Qt key to one the encoder knows by name. None means the key is not a named one, and
// keyPressEvent() then encodes it from its code (with Ctrl) or from its text. Keypad keys are
// looked up first, because the same Qt code stands for a different key there: Key_5 with the
// keypad flag is KP5, without it plain text.
std::optional<vt::Key> keyOf(int key, bool keypad)
{
    using vt::Key;
    if (keypad) {
        switch (key) {
        case Qt::Key_0:
            return Key::KP0;
        case Qt::Key_1:
            return Key::KP1;
        case Qt::Key_2:
            return Key::KP2;
        case Qt::Key_3:
            return Key::KP3;
        case Qt::Key_4:
            return Key::KP4;
        case Qt::Key_5:
            return Key::KP5;
        case Qt::Key_6:
            return Key::KP6;
        case Qt::Key_7:
            return Key::KP7;
        case Qt::Key_8:
            return Key::KP8;
        case Qt::Key_9:
            return Key::KP9;
        case Qt::Key_Enter:
            return Key::KPEnter;
        case Qt::Key_Plus:
            return Key::KPPlus;
        case Qt::Key_Minus:
            return Key::KPMinus;
        case Qt::Key_Asterisk:
            return Key::KPMultiply;
        case Qt::Key_Slash:
            return Key::KPDivide;
        // The keypad's decimal key gives a period or a comma depending on the keyboard layout;
        // both are the same key to the program.
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return Key::KPDecimal;
        // Qt reports the keypad's 5 as Key_Clear when NumLock is off.
        case Qt::Key_Clear:
            return Key::Begin;
        default:
            // Keypad arrows, Home, Page Up and the like have no keypad code of their own here and
            // go on to the general switch below.
            break;
        }
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_Tab:
    // Qt turns Shift+Tab into Key_Backtab; keyPressEvent() puts the Shift back into the modifiers,
    // so the encoder can still tell the two apart.
    case Qt::Key_Backtab:
        return Key::Tab;
    case Qt::Key_Backspace:
        return Key::Backspace;
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Down:
        return Key::Down;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Home:
        return Key::Home;
    case Qt::Key_End:
        return Key::End;
    case Qt::Key_Insert:
        return Key::Insert;
    case Qt::Key_Delete:
        return Key::Delete;
    case Qt::Key_PageUp:
        return Key::PageUp;
    case Qt::Key_PageDown:
        return Key::PageDown;
    case Qt::Key_Menu:
        return Key::Menu;
    default:
        break;
    }
    // The arithmetic needs F1 to F12 to be consecutive in vt::Key, as they are in Qt: F5 is Key_F1
    // + 4 and becomes Key::F1 + 4. Keys from F13 up give none.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return Key(int(Key::F1) + (key - Qt::Key_F1));
    return std::nullopt;
}

// Extra buttons (back, forward) become None, which reportMouse() swallows without sending a
// report.
vt::MouseButton buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return vt::MouseButton::Left;
    case Qt::MiddleButton:
        return vt::MouseButton::Middle;
    case Qt::RightButton:
        return vt::MouseButton::Right;
    default:
        return vt::MouseButton::None;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Keyboard and input method

bool TerminalView::event(QEvent* e)
{
    // Qt asks with ShortcutOverride before it matches shortcuts. Accepting the event makes the key
    // come back as an ordinary KeyPress; ignoring it leaves it to the shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The program's own chords go to their shortcuts. Any other Ctrl or Alt chord is the shell's, even
        // when a window-wide shortcut or a menu mnemonic would take it; Alt pressed alone never hands the
        // keyboard to the menu bar.
        if (windowChord(k)) {
            e->ignore();
            return true;
        }
        if ((k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || k->key() == Qt::Key_Alt) {
            e->accept();
            return true;
        }
    }
    // Tab belongs to the program in the terminal, not to focus navigation.
    if (e->type() == QEvent::KeyPress) {
        // Calling keyPressEvent() directly skips QWidget::event(), which would try to move the
        // focus on Tab first.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    // A view out of sight keeps no glyph pictures; the next paint makes those it draws.
    if (e->type() == QEvent::Hide && !isVisible())
        m_renderer.glyphs().release();
    return QWidget::event(e);
}

// Asked both at the ShortcutOverride and at the key press. None means either that the table has no
// command for the key or that m_chordTaken refused it; in both cases the key is treated as the
// program's.
std::optional<QString> TerminalView::windowChord(const QKeyEvent* e) const
{
    std::optional<QString> command = ShortcutTable::command(e->keyCombination());
    if (command && m_chordTaken && !m_chordTaken(*command))
        return std::nullopt;
    return command;
}

bool TerminalView::focusNextPrevChild(bool)
{
    // False tells Qt that no focus was moved, so the keyboard stays with the terminal.
    return false;
}

// A pure function of the event, shared by keyPressEvent() and keepsForItself() so that both agree
// on which keys are the view's. The keypad flag is ignored for the Ctrl+Shift chords, so the
// keypad's Home and End work there too, while the Shift-only keys below must come from the main
// keyboard.
std::optional<TerminalView::OwnKey> TerminalView::ownKey(const QKeyEvent& e)
{
    const Qt::KeyboardModifiers qm = e.modifiers();
    // The view's own chords are exactly Ctrl+Shift: with Alt as well they are the program's (ESC ^C ...).
    const bool ctrlShift = (qm & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier);
    if (ctrlShift) {
        switch (e.key()) {
        case Qt::Key_C:
            return OwnKey::Copy;
        case Qt::Key_V:
            return OwnKey::Paste;
        case Qt::Key_Home:
            return OwnKey::Top;
        case Qt::Key_End:
            return OwnKey::Bottom;
        default:
            return std::nullopt;
        }
    }
    // As xterm: Shift with the editing keys (not the keypad's) scrolls and pastes the primary selection.
    if ((qm & Qt::ShiftModifier) && !(qm & (Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier))) {
        switch (e.key()) {
        case Qt::Key_PageUp:
            return OwnKey::PageUp;
        case Qt::Key_PageDown:
            return OwnKey::PageDown;
        case Qt::Key_Insert:
            return OwnKey::PastePrimary;
        default:
            break;
        }
    }
    return std::nullopt;
}

bool TerminalView::keepsForItself(const QKeyEvent& e)
{
    const std::optional<OwnKey> own = ownKey(e);
    return own && *own != OwnKey::Paste && *own != OwnKey::PastePrimary;
}

void TerminalView::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers qm = e->modifiers();
    if (const std::optional<OwnKey> own = ownKey(*e)) {
        // A page is one row less than the view, so one row stays in sight as context: 24 rows
        // scroll by 23. The lower bound of 1 keeps the keys working with a single row or an empty
        // snapshot.
        const int page = std::max(1, int(m_snap.rows.size()) - 1);
        switch (*own) {
        case OwnKey::Copy:
            return copySelectionTo(false);
        case OwnKey::Paste:
            return paste(false);
        case OwnKey::PastePrimary:
            return paste(true);
        case OwnKey::PageUp:
            return scrollBy(-page);
        case OwnKey::PageDown:
            return scrollBy(page);
        case OwnKey::Top:
            // A row far outside the buffer, which scrollToAbsoluteRow() clamps to the oldest one.
            // Half of the limit leaves room for row arithmetic without overflow; the Bottom case
            // does the same at the other end.
            return scrollToAbsoluteRow(std::numeric_limits<qint64>::min() / 2);
        case OwnKey::Bottom:
            return scrollToAbsoluteRow(std::numeric_limits<qint64>::max() / 2);
        }
    }
    // A program chord whose shortcut did not fire (its window was not the active one yet) is never the
    // shell's: the window takes it.
    if (windowChord(e)) {
        e->ignore();
        return;
    }

    vt::Mods mods = modsOf(qm);
    const bool keypad = qm & Qt::KeypadModifier;
    if (e->key() == Qt::Key_Backtab)
        mods |= vt::Mods::Shift;
    // NumLock is passed on for keypad keys only, so the lock's state cannot change how any other
    // key is encoded.
    if (keypad && (e->nativeModifiers() & kNumLockMask))
        mods |= vt::Mods::NumLock;
    std::string bytes;
    // Three ways to make the bytes, in this order: a named key, a printable key with Ctrl, then
    // the text Qt made of the key. Named keys must come first, because Return, Tab, Backspace and
    // Escape also carry a control character as text and would otherwise skip the encoder's modes
    // and modifiers.
    if (const auto key = keyOf(e->key(), keypad)) {
        bytes = vt::KeyEncoder::encode(*key, mods, vt::KeyModes::from(modesNow()));
    } else if ((qm & Qt::ControlModifier) && e->key() >= 0x20 && e->key() < 0x7f) {
        // With Ctrl, Qt's text is already a control character or empty; encode from the key itself.
        char c = char(e->key());
        // Qt's letter codes are the capitals whether or not Shift is down. Ctrl+C arrives as 'C'
        // (0x43) and is passed on as 'c' (0x63) with Ctrl; with Shift held the capital is kept.
        if (c >= 'A' && c <= 'Z' && !(qm & Qt::ShiftModifier))
            c = char(c - 'A' + 'a');
        bytes = vt::KeyEncoder::encodeText(std::string_view(&c, 1), mods);
    } else if (!e->text().isEmpty()) {
        const QByteArray utf8 = e->text().toUtf8();
        bytes = vt::KeyEncoder::encodeText(std::string_view(utf8.constData(), size_t(utf8.size())), mods);
    }
    // Modifiers pressed alone, dead keys and the like make no bytes. The base class gets them, so
    // they neither run the will-send hook nor scroll the view to the bottom.
    if (bytes.empty()) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    sendUserInput(bytes);
}

// Committed text goes to the child as typed input without modifiers. The text still being composed
// is kept in m_preedit and not sent; when it changes, the cursor's row is repainted. One event can
// carry both, and the commit is handled first.
void TerminalView::inputMethodEvent(QInputMethodEvent* e)
{
    if (!e->commitString().isEmpty()) {
        const QByteArray utf8 = e->commitString().toUtf8();
        sendUserInput(
            vt::KeyEncoder::encodeText(std::string_view(utf8.constData(), size_t(utf8.size())), vt::Mods::None));
    }
    if (m_preedit != e->preeditString()) {
        m_preedit = e->preeditString();
        if (m_snap.cursorRow >= 0)
            updateRow(m_snap.cursorRow);
    }
    e->accept();
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // Tells the input method where the cursor is, so it can put its candidate window there. It
        // is in widget pixels from the last snapshot: column 10, row 3 with cells of 8 x 16 gives
        // the point (80, 48). A negative cursor row is taken as the top row.
        return QRect(m_snap.cursorColumn * cellWidth(), std::max(0, m_snap.cursorRow) * cellHeight(), cellWidth(),
                     cellHeight());
    case Qt::ImFont:
        return m_renderer.font();
    case Qt::ImHints:
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void TerminalView::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // Focus reports go straight to the pump, not through sendUserInput(): they are not typing, so
    // they must not run the will-send hook or bring a scrolled-back view to the bottom.
    if (modesNow().focusReporting)
        m_pump->write(vt::MouseEncoder::encodeFocus(true));
    // Starts the blink in its visible phase, so the cursor shows as soon as the view has the
    // focus.
    m_cursorOn = true;
    updateCursorBlink();
    if (m_snap.cursorRow >= 0)
        updateRow(m_snap.cursorRow);
}

void TerminalView::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    if (modesNow().focusReporting)
        m_pump->write(vt::MouseEncoder::encodeFocus(false));
    updateCursorBlink();
    if (m_snap.cursorRow >= 0)
        updateRow(m_snap.cursorRow);
}

// ---------------------------------------------------------------------------------------------
// Mouse

vt::CellPos TerminalView::cellAt(const QPoint& pos, bool clampToView) const
{
    // Rounds down for positions above the view too, where plain division would round towards zero
    // and put y = -1 into row 0. With a cell height of 16, y = -1 and y = -16 give row -1, and y =
    // -17 gives -2.
    int row = pos.y() >= 0 ? pos.y() / cellHeight() : -1 - (-pos.y() - 1) / cellHeight();
    if (clampToView)
        row = std::clamp(row, 0, std::max(0, int(m_snap.rows.size()) - 1));
    // The inner max keeps the upper bound from falling below the lower one while the snapshot has
    // no columns, which std::clamp does not allow.
    const int col = std::clamp(pos.x() / cellWidth(), 0, std::max(0, m_snap.columns - 1));
    // The row is absolute, so an anchor or head keeps its place in the text when the view scrolls:
    // view row 5 with the top at 1000 is row 1005.
    return vt::CellPos{m_snapTop + row, vt::Column(col)};
}

// The row within the view, counted from 0, as mouse reports need it; cellAt() gives the absolute
// row instead.
int TerminalView::screenRowAt(const QPoint& pos) const
{
    return std::clamp(pos.y() / cellHeight(), 0, std::max(0, int(m_snap.rows.size()) - 1));
}

// Takes the terminal's lock, which is not recursive: calling this while holding m_mutex, or from
// inside withTerminal(), would deadlock. The modes come back as a copy, so callers use them after
// the lock is gone.
vt::Modes TerminalView::modesNow() const
{
    std::lock_guard lock(m_mutex);
    return m_terminal->modes();
}

bool TerminalView::mouseReporting(Qt::KeyboardModifiers mods) const
{
    // Shift always gets the terminal's own selection back from a program that tracks the mouse.
    return modesNow().mouse != vt::MouseTracking::None && !(mods & Qt::ShiftModifier);
}

// True means the mouse belongs to the program, even when nothing was sent (same cell, unknown
// button). The press, double-click and release handlers then stop, so the view does not select or
// open links at the same time.
bool TerminalView::reportMouse(QMouseEvent* e, int action)
{
    if (!mouseReporting(e->modifiers()))
        return false;
    vt::MouseEvent ev;
    ev.action = vt::MouseAction(action);
    ev.mods = modsOf(e->modifiers());
    const QPoint pos = e->position().toPoint();
    ev.column = std::clamp(pos.x() / cellWidth(), 0, std::max(0, m_snap.columns - 1));
    ev.row = screenRowAt(pos);
    if (ev.action == vt::MouseAction::Motion) {
        // With cells 8 pixels wide, moving from x = 40 to x = 47 stays in column 5 and sends
        // nothing.
        if (QPoint(ev.column, ev.row) == m_lastReportCell)
            return true; // only cell changes are reported
        const Qt::MouseButtons held = e->buttons();
        // A move event names no button of its own, so the report takes one from those held down:
        // left before middle before right.
        ev.button = held & Qt::LeftButton     ? vt::MouseButton::Left
                    : held & Qt::MiddleButton ? vt::MouseButton::Middle
                    : held & Qt::RightButton  ? vt::MouseButton::Right
                                              : vt::MouseButton::None;
    } else {
        ev.button = buttonOf(e->button());
        if (ev.button == vt::MouseButton::None)
            return true;
    }
    // Presses and releases set this too, so the first motion after a press is reported only once
    // the pointer leaves the pressed cell.
    m_lastReportCell = QPoint(ev.column, ev.row);
    m_pump->write(vt::MouseEncoder::encode(ev, modesNow()));
    return true;
}

void TerminalView::mousePressEvent(QMouseEvent* e)
{
    if (reportMouse(e, int(vt::MouseAction::Press)))
        return;
    const QPoint pos = e->position().toPoint();
    const vt::CellPos cell = cellAt(pos);
    if (e->button() == Qt::MiddleButton)
        return paste(true);
    if (e->button() != Qt::LeftButton)
        return;

    // With Ctrl a URL in the text counts as well as an OSC 8 link. When there is none under the
    // pointer, the press goes on as an ordinary one and may start a selection.
    if ((e->modifiers() & Qt::ControlModifier) && openLinkAt(cell, true))
        return;
    const qint64 now = m_clock.elapsed();
    m_pressPos = pos;
    m_dragged = false;
    // Qt has no event for a triple click: its third press is an ordinary one soon after the double
    // click. The initial value of m_lastDoubleClickMs lies 1000 seconds back, so the first press
    // in a new view is not taken for a third.
    if (now - m_lastDoubleClickMs < QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        m_selectMode = SelectMode::Line; // the third click of a triple click
        m_anchor = m_head = cell;
        m_selecting = true;
        // Set without any movement, so that the release copies the line to the primary selection
        // and does not treat the press as a plain click.
        m_dragged = true;
        updateSelection();
        return;
    }
    // Shift+click extends the selection: the anchor and the mode (cell, word or line) stay as they
    // were, and only the head moves.
    if ((e->modifiers() & Qt::ShiftModifier) && hasSelection()) {
        m_head = cell;
        m_selecting = true;
        m_dragged = true;
        updateSelection();
        return;
    }
    // A plain press drops the old selection and only notes where a new one could start. Nothing is
    // selected until the pointer has moved far enough; without that, the release counts as a
    // click.
    m_selectMode = SelectMode::Cell;
    m_anchor = m_head = cell;
    if (hasSelection())
        selectNone();
    m_selecting = true;
}

// Qt sends this in place of the second press, so a program that tracks the mouse gets it as a
// Press; otherwise it would see two releases for one press.
void TerminalView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (reportMouse(e, int(vt::MouseAction::Press)))
        return;
    if (e->button() != Qt::LeftButton)
        return;
    m_lastDoubleClickMs = m_clock.elapsed();
    m_selectMode = SelectMode::Word;
    m_anchor = m_head = cellAt(e->position().toPoint());
    m_selecting = true;
    m_dragged = true;
    updateSelection();
}

void TerminalView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (mouseReporting(e->modifiers())) {
        const bool held = e->buttons() != Qt::NoButton;
        const vt::MouseTracking tracking = modesNow().mouse;
        // Click tracking gets no motion at all, Any gets it with or without a button, and the
        // other modes only while a button is held. The return below applies in each case: the view
        // neither selects nor shows hovered links while the program has the mouse.
        if ((held && tracking != vt::MouseTracking::Click) || tracking == vt::MouseTracking::Any)
            reportMouse(e, int(vt::MouseAction::Motion));
        return;
    }
    if (m_selecting && (e->buttons() & Qt::LeftButton)) {
        // A hand that shakes a little while clicking must not start a selection, or the click
        // would no longer open a link. Once a drag has begun, or after a double or triple click,
        // the distance is not checked again.
        if (!m_dragged && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragged = true;
        // Dragging past the top or bottom edge scrolls, so a selection can grow beyond the view.
        if (pos.y() < 0)
            scrollBy(-1);
        else if (pos.y() >= int(m_snap.rows.size()) * cellHeight())
            scrollBy(1);
        // Outside the view the cell is clamped to the nearest edge row, so the head follows the
        // row that scrolling brings in there.
        m_head = cellAt(pos);
        updateSelection();
        return;
    }
    // Hovering an OSC 8 link underlines it (and a URL too while Ctrl is held).
    const auto link = linkAt(cellAt(pos), e->modifiers() & Qt::ControlModifier, nullptr, nullptr);
    setHover(link ? hoverOf(*link) : Hover{});
}

TerminalView::Hover TerminalView::hoverOf(const LinkExtent& link) const
{
    // In rows on view; a link that starts above the top or ends below the bottom is cut there.
    const int rowCount = int(m_snap.rows.size());
    // For a view of 24 rows with its top at 100, a link in rows 98 to 101 gives first = -2 and
    // last = 1. The hover then covers view rows 0 to 1, from column 0 to the link's last column.
    // The values stay 64-bit until they are clamped, since absolute rows may not fit an int.
    const int64_t first = link.first.row - m_snapTop, last = link.last.row - m_snapTop;
    if (last < 0 || first >= rowCount)
        return {};
    Hover h;
    h.row = int(std::max<int64_t>(first, 0));
    h.from = first < 0 ? 0 : link.first.col.value;
    h.lastRow = int(std::min<int64_t>(last, rowCount - 1));
    h.to = last >= rowCount ? m_snap.columns - 1 : link.last.col.value;
    return h;
}

void TerminalView::setHover(const Hover& hover)
{
    if (hover == m_hover)
        return;
    // Both the rows losing the underline and those gaining it are repainted. An empty Hover has
    // row -1, so its loop does not run.
    for (const Hover* h : {static_cast<const Hover*>(&m_hover), &hover})
        for (int row = h->row; row >= 0 && row <= h->lastRow; ++row)
            updateRow(row);
    m_hover = hover;
    setCursor(hover.row >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void TerminalView::mouseReleaseEvent(QMouseEvent* e)
{
    if (reportMouse(e, int(vt::MouseAction::Release)))
        return;
    if (e->button() != Qt::LeftButton || !m_selecting)
        return;
    m_selecting = false;
    // True after a drag, a double or triple click and a Shift+click. As is usual on X11, finishing
    // a selection puts it into the primary selection, and the ordinary clipboard is left alone.
    if (m_dragged) {
        if (hasSelection())
            copySelectionTo(true);
        return;
    }
    // Links open on release, so a drag that starts on one can still select its text. A Ctrl+click
    // that opened a link returned before m_selecting was set, so the release does not open it a
    // second time.
    openLinkAt(cellAt(e->position().toPoint()), false); // a plain click opens OSC 8 links only
}

void TerminalView::wheelEvent(QWheelEvent* e)
{
    // One wheel notch is 120 units, and touchpads and fine wheels send fractions of it. Three
    // deltas of 50 make 150: one notch, with 30 kept for later. Division rounds towards zero, so
    // -150 likewise gives -1 and keeps -30.
    m_wheelRemainder += e->angleDelta().y();
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    if (notches == 0)
        return;
    e->accept();
    const vt::Modes modes = modesNow();
    if (modes.mouse != vt::MouseTracking::None && !(e->modifiers() & Qt::ShiftModifier)) {
        vt::MouseEvent ev;
        ev.button = notches > 0 ? vt::MouseButton::WheelUp : vt::MouseButton::WheelDown;
        ev.mods = modsOf(e->modifiers());
        const QPoint pos = e->position().toPoint();
        ev.column = std::clamp(pos.x() / cellWidth(), 0, std::max(0, m_snap.columns - 1));
        ev.row = screenRowAt(pos);
        std::string bytes;
        // One report for each notch, all joined into a single write.
        for (int i = 0; i < std::abs(notches); ++i)
            bytes += vt::MouseEncoder::encode(ev, modes);
        m_pump->write(bytes);
        return;
    }
    // The alternate screen is where full-screen programs draw. One notch sends three arrows
    // (kWheelLines), encoded for the current modes, since a program may have switched the form its
    // cursor keys take.
    if (withTerminal([](const vt::Terminal& t) { return t.altScreenActive(); })) {
        // Full-screen programs without mouse tracking (less, man) scroll with arrow keys.
        const std::string arrow = vt::KeyEncoder::encode(notches > 0 ? vt::Key::Up : vt::Key::Down, vt::Mods::None,
                                                         vt::KeyModes::from(modes));
        std::string bytes;
        for (int i = 0; i < std::abs(notches) * kWheelLines; ++i)
            bytes += arrow;
        m_pump->write(bytes);
        return;
    }
    // A positive notch turns the wheel away from the user and means older text, and scrollBy()
    // goes up with a negative count, hence the sign.
    scrollBy(-notches * kWheelLines);
}

// ---------------------------------------------------------------------------------------------
// Selection and clipboard

void TerminalView::updateSelection()
{
    {
        // The range is computed afresh from m_anchor and m_head each time and neither is changed
        // here, so a word or line selection can shrink again when the pointer moves back. Sorting
        // the two lets a drag run in either direction.
        std::lock_guard lock(m_mutex);
        const vt::Terminal& t = *m_terminal;
        vt::CellPos start = std::min(m_anchor, m_head), end = std::max(m_anchor, m_head);
        const int lastCol = t.columns() - 1;
        if (m_selectMode == SelectMode::Word) {
            auto codePoints = [&](vt::AbsRow row) {
                std::vector<char32_t> out;
                // One entry for each cell, so that an index in the row is also its column. The
                // spacer behind a wide character repeats that character: with one in columns 4 and
                // 5, both entries are the same and a word boundary does not fall inside it.
                for (const vt::Cell& c : t.rowCells(row))
                    out.push_back(c.spacer() && !out.empty() ? out.back() : c.cp);
                return out;
            };
            const auto startRow = codePoints(start.row), endRow = codePoints(end.row);
            if (!startRow.empty())
                start.col = vt::Column(SelectionRules::wordAt(startRow, start.col.value).first);
            if (!endRow.empty())
                end.col = vt::Column(SelectionRules::wordAt(endRow, end.col.value).second);
        } else if (m_selectMode == SelectMode::Line) {
            // A line is everything between hard line ends, across soft wraps.
            while (start.row > t.firstRow() && t.rowWrapped(start.row - 1))
                start.row = start.row - 1;
            // rowWrapped(r) says that row r runs on into r + 1. If rows 10 to 12 are one wrapped
            // line, it holds for 10 and 11, and a click in row 11 selects from 10 to 12. The
            // checks against firstRow() and endRow() keep the walk inside the buffer.
            while (end.row + 1 < t.endRow() && t.rowWrapped(end.row))
                end.row = end.row + 1;
            start.col = vt::Column(0);
            end.col = vt::Column(lastCol);
        }
        m_terminal->setSelection(start, end);
    }
    requestRedraw();
}

void TerminalView::copySelectionTo(bool primary)
{
    const auto text = selectedText();
    // Without selected text the clipboard keeps what it had.
    if (!text || text->isEmpty())
        return;
    if (primary)
        m_clipboard.putSelection(*text);
    else
        m_clipboard.put(*text);
}

// Tries three sources in order: text this program itself holds, a look at another program's that
// answers later through the callback, and, when no look could be started, a direct read. At most
// one look is under way, tracked by m_pasteLook and m_pastePlace together; place 0 means that none
// is reserved.
void TerminalView::paste(bool primary)
{
    if (primary && !m_clipboard.supportsSelection())
        return;
    // A newer paste gives up the look under way, and its place.
    if (m_pasteLook)
        m_clipboard.giveUp(*std::exchange(m_pasteLook, std::nullopt));
    m_pump->dropInput(std::exchange(m_pastePlace, 0));
    // The program's own copy is at hand: pasted from the text it holds, in its place among the keys.
    if (const std::optional<QString> own = primary ? m_clipboard.heldSelection() : m_clipboard.held()) {
        pasteText(*own);
        return;
    }
    // Another program's is asked for and pasted when it comes: its owner may be slow or never answer, and
    // the window must not wait for it. What is typed meanwhile waits for it, in the place kept for it.
    const Clipboard::Selection selection = primary ? Clipboard::Selection::primary : Clipboard::Selection::clipboard;
    // Reserved before the look starts, so that keys typed from now on queue up behind the paste.
    // Each way out from here must either fill this place or drop it, or the input behind it would
    // stay waiting.
    m_pastePlace = m_pump->reserveInput();
    m_pasteLook = m_clipboard.look(selection, [this](const Clipboard::Look& look) {
        // The members are cleared first: the look is over, and a later paste() must not give it up
        // or drop the place that is being used here.
        m_pasteLook.reset();
        const quint64 place = std::exchange(m_pastePlace, 0);
        using Outcome = Clipboard::Look::Outcome;
        using Miss = TerminalPaneRules::PasteMiss;
        const bool text = look.outcome == Outcome::text;
        // A part is never pasted: it would run or save the wrong text.
        if (text && !look.silent && !look.cut && !look.utf8.isEmpty()) {
            pasteUtf8(look.utf8, place);
            return;
        }
        m_pump->dropInput(place);
        // Whatever keeps a paste from being made is said: a key that seems to do nothing is worse.
        Miss why = Miss::unreadable;
        // Text that arrived but was not pasted is reported by the first reason that holds: a
        // transfer that fell silent counts as silent even if it was also cut, and empty is what
        // remains.
        if (text)
            why = look.silent ? Miss::silent : look.cut ? Miss::tooLarge : Miss::empty;
        else if (look.outcome == Outcome::timedOut)
            why = Miss::silent;
        else if (look.outcome == Outcome::ownerGone)
            why = Miss::ownerGone;
        else if (look.outcome == Outcome::refused)
            why = Miss::refused;
        else if (look.outcome == Outcome::notText)
            why = Miss::notText;
        else if (look.outcome == Outcome::empty)
            why = Miss::empty;
        emit pasteMissed(why);
    });
    if (m_pasteLook)
        return;
    // No look was started. The place has to go before pasteText() runs, since that sends without a
    // place and would wait behind the reserved one.
    m_pump->dropInput(std::exchange(m_pastePlace, 0));
    if (m_clipboard.system())
        pasteText(m_clipboard.text(selection));
}

void TerminalView::pasteText(const QString& text)
{
    // This counts UTF-16 units, while pasteUtf8() checks bytes. 65,536 CJK characters pass here
    // but make 196,608 bytes, and pasteUtf8() then still hands the encoding to a worker.
    if (text.size() <= kPasteMadeHere) {
        pasteUtf8(text.toUtf8());
        return;
    }
    // The modes are read here, on the GUI thread. The function given to the worker holds only
    // copies of the text and this flag and touches nothing of the view.
    const bool bracketed = modesNow().bracketedPaste;
    sendUserInputMade([text, bracketed] {
        const QByteArray utf8 = text.toUtf8();
        return vt::KeyEncoder::encodePaste(std::string_view(utf8.constData(), size_t(utf8.size())), bracketed);
    });
}

void TerminalView::pasteUtf8(const QByteArray& utf8, quint64 place)
{
    // Nothing to send, but a reserved place must still be dropped, or the input queued behind it
    // would not go out.
    if (utf8.isEmpty()) {
        m_pump->dropInput(place);
        return;
    }
    const bool bracketed = modesNow().bracketedPaste;
    if (utf8.size() <= kPasteMadeHere) {
        sendUserInput(vt::KeyEncoder::encodePaste(std::string_view(utf8.constData(), size_t(utf8.size())), bracketed),
                      place);
        return;
    }
    // The mode is the one of the moment of the paste, whenever the bytes are made.
    sendUserInputMade(
        [utf8, bracketed] {
            return vt::KeyEncoder::encodePaste(std::string_view(utf8.constData(), size_t(utf8.size())), bracketed);
        },
        place);
}

// An OSC 8 link wins over a URL in the text, and its extent is searched in its own row only. The
// out parameters may be null (hovering needs only the extent) and are left untouched when nothing
// is found. The lock is held throughout, so callers must not hold it.
std::optional<TerminalView::LinkExtent> TerminalView::linkAt(const vt::CellPos& cell, bool urls, QString* text,
                                                             QMap<QString, QString>* params) const
{
    std::lock_guard lock(m_mutex);
    const vt::Terminal& t = *m_terminal;
    const int col = cell.col.value;
    if (const auto link = t.hyperlinkAt(cell.row, col)) {
        // The link's extent: neighbouring cells that carry the same link.
        auto same = [&](int c) {
            // The parameters are compared too, so two links side by side with the same address but
            // different ids stay separate.
            const auto other = t.hyperlinkAt(cell.row, c);
            return other && other->uri == link->uri && other->params == link->params;
        };
        int from = col, to = col;
        while (from > 0 && same(from - 1))
            --from;
        while (to + 1 < t.columns() && same(to + 1))
            ++to;
        if (text)
            *text = QString::fromStdString(link->uri);
        if (params)
            *params = Links::parseParams(link->params);
        return LinkExtent{{cell.row, vt::Column(from)}, {cell.row, vt::Column(to)}};
    }
    if (!urls)
        return std::nullopt;
    // A plain URL may run on over soft-wrapped rows: match in the whole line they make (up to a bound),
    // with the cell of every UTF-16 unit to map the match back.
    constexpr int kMostRows = 64;
    vt::AbsRow first = cell.row, last = cell.row;
    // At most 64 rows are added above and 64 below, so 129 in all. This bounds the time the lock
    // is held when one very long line wraps over much of the scrollback.
    while (cell.row - first < kMostRows && first > t.firstRow() && t.rowWrapped(first - 1))
        first = first - 1;
    while (last - cell.row < kMostRows && t.rowWrapped(last))
        last = last + 1;
    QString line;
    std::vector<vt::CellPos> cellOf;
    for (vt::AbsRow row = first; row <= last; row = row + 1) {
        const std::vector<vt::Cell> cells = t.rowCells(row);
        for (int c = 0; c < int(cells.size()); ++c) {
            // A wide character's text sits in its first cell; taking the spacer as well would put
            // a gap into the line.
            if (cells[size_t(c)].spacer())
                continue;
            // A cell never written to holds 0. It becomes a space, so text on either side of it
            // does not run together into one URL.
            const char32_t cp = cells[size_t(c)].cp ? cells[size_t(c)].cp : U' ';
            const QString s = QString::fromUcs4(&cp, 1);
            line += s;
            // A character beyond U+FFFF takes two UTF-16 units, so its cell is entered twice. That
            // keeps cellOf exactly as long as `line`, and an index into one is valid in the other.
            for (int k = 0; k < s.size(); ++k)
                cellOf.push_back({row, vt::Column(c)});
        }
    }
    qsizetype index = -1;
    for (qsizetype i = 0; i < qsizetype(cellOf.size()); ++i)
        if (cellOf[size_t(i)].row == cell.row && cellOf[size_t(i)].col.value == col) {
            index = i;
            break;
        }
    if (index < 0)
        return std::nullopt;
    // The span's end is exclusive: from 5 to 25 covers units 5 to 24, hence the -1 when it is
    // mapped back to the last cell.
    const auto span = Links::urlAt(line, index);
    if (!span)
        return std::nullopt;
    if (text)
        *text = span->url;
    if (params)
        params->clear();
    return LinkExtent{cellOf[size_t(span->from)], cellOf[size_t(span->to - 1)]};
}

// True tells the caller that the click is used up. linkAt() copies the link out and releases the
// lock before openLink() runs, so an override may call back into the view.
bool TerminalView::openLinkAt(const vt::CellPos& cell, bool urls)
{
    QString text;
    QMap<QString, QString> params;
    if (!linkAt(cell, urls, &text, &params) || text.isEmpty())
        return false;
    openLink(text, params);
    return true;
}
