#pragma once
// A terminal on screen: one vt::Terminal fed by one child process on a pty, drawn by the classic
// (QPainter) renderer or, when switched on, by the GPU renderer (an OpenGL surface over the text
// area that may carry one post-processing pass). Subclass it to change what link clicks do or to
// tap the child's output. The session pump under it (TerminalPump) owns the terminal, the child,
// held output, the observers and the frame pacing; the view paints, takes input and selects.
//
//   pty reader thread                          GUI thread
//   -----------------                          ----------
//   raw-output tap(chunk)
//   lock; parse <= 64 KiB; unlock  --->  one queued "output" event (only when none is pending)
//   escape observers (outside the lock)        frame timer (display rate / flood interval / 2026)
//                                              lock; take damage, copy changed rows; unlock
//                                              update(rects) -> paintEvent draws the copy
//
// Threads: the escape-sequence observers and the raw-output tap run on the thread that parsed the
// bytes (the reader thread for child output, the caller's thread for feed() and releaseOutput()).
// Every signal is emitted on the GUI thread: the reader thread queues them, so titleChanged and
// childExited reach their receivers in the order the child produced them. Directory reports (OSC 7) go
// to escape observers only: the shell bridge is their one reader.
#include "core/term/TerminalPaneRules.h"
#include "ui/render/ClassicRenderer.h"
#include "ui/render/GlyphRasterizer.h"
#include "ui/render/ScreenSnapshot.h"
#include "ui/term/TerminalPump.h"
#include "vt/screen/Terminal.h"

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Clipboard;
class GlyphAtlasStore;
class GpuRenderer;
class PostProcessor;
class QScrollBar;

class TerminalView : public QWidget {
    Q_OBJECT
public:
    // Called with each report of codes 7, 133, 1337 and 7717: code, payload, and the cursor's column
    // and absolute row when the sequence was parsed.
    using EscapeObserver = TerminalPump::EscapeObserver;
    // Called with every chunk read from the child before it is parsed. Must not block.
    using RawOutputTap = TerminalPump::RawOutputTap;

    // The part of the terminal on view.
    struct Snapshot {
        int visibleRows = 0;
        qint64 topRow = 0; // absolute row shown at the top
    };

    static constexpr qsizetype kDefaultOutputCap = TerminalPump::kDefaultOutputCap;
    static constexpr size_t kMaxParseSlice = TerminalPump::kMaxParseSlice; // most bytes parsed per hold of the lock
    static constexpr int kWheelLines = 3;

    // `atlases` serves the GPU renderer's glyphs and must outlive the view; without one the view keeps
    // its own. `clipboard` is where copies go and pastes come from, and must outlive the view; without one
    // they go nowhere and come from nowhere.
    explicit TerminalView(QWidget* parent = nullptr, GlyphAtlasStore* atlases = nullptr,
                          Clipboard* clipboard = nullptr);
    ~TerminalView() override;

    // Where copies go and pastes come from.
    Clipboard& clipboard() const { return m_clipboard; }

    // ---- the child process ----
    // TERM, COLORTERM, LANG and the desktop's variables of this process, as name=value entries.
    static QStringList defaultEnvironment(const QString& termName, bool trueColor);
    // Runs `exe` with argv {argv0, args...} and exactly `env` on a pty sized to the view, in `cwd`.
    // False when no child could be made (or one still runs); lastStartError() says why.
    virtual bool startChild(const QString& exe, const QStringList& args, const QStringList& env, const QString& argv0,
                            const QString& cwd);
    QString lastStartError() const { return m_pump->lastStartError(); }
    qint64 childPid() const;        // 0 before a start and once the child has exited
    qint64 foregroundGroup() const; // the pty's foreground process group; 0 without one
    // The program holding the terminal when it is not the shell (an editor, a build); none at a prompt.
    std::optional<QString> foregroundProgram() const;
    void sendInput(const QByteArray& bytes); // to the child as if typed (the will-send hook is not called)
    void feed(const QByteArray& bytes);      // shown as if the child had written it (never held)

    // ---- appearance (font: QWidget::setFont; the grid and the pty follow) ----
    void setAnsiColors(const QList<QColor>& colors); // palette entries 0..15
    void setForegroundColor(const QColor& c);
    void setBackgroundColor(const QColor& c);
    void setCaretColor(const QColor& c);
    void setSelectionBackground(const QColor& c); // its alpha is kept (0.4 for the themes)
    QScrollBar* scrollBar() const { return m_scrollBar; }
    QColor foregroundColor() const;
    QColor backgroundColor() const;
    QColor caretColor() const;
    QColor selectionBackground() const { return m_selectionColor; }
    void requestRedraw(); // the next frame repaints everything
    // Ctrl+Shift+C and Ctrl+Shift+V, for the menu items that name them.
    void copySelection() { copySelectionTo(false); }
    void pasteClipboard() { paste(false); }
    // Larger pastes (bytes, or UTF-16 units) are encoded for the child off the GUI thread.
    static constexpr qsizetype kPasteMadeHere = 64 * 1024;
    // The keys the view acts on itself, which the program in it never sees as keys.
    enum class OwnKey { Copy, Paste, PastePrimary, PageUp, PageDown, Top, Bottom };
    static std::optional<OwnKey> ownKey(const QKeyEvent& e);
    // Whether the view keeps `e` for itself without a byte to its program: it scrolls or copies. A paste
    // is typing.
    static bool keepsForItself(const QKeyEvent& e);

    int cellWidth() const { return m_renderer.metrics().cellWidth; }
    int cellHeight() const { return m_renderer.metrics().cellHeight; }
    // The grid's size; like snapshot(), they lay the grid out first when the widget's size changed.
    int columns();
    int rows();
    QSize sizeForCells(int columns, int rows) const; // the widget size that fits exactly that grid
    QSize sizeHint() const override;

    // ---- text, selection, scrolling ----
    bool hasSelection() const;
    std::optional<QString> selectedText() const; // soft-wrapped rows joined
    void selectAll();
    void selectNone();
    QString bufferText() const;           // the active buffer with scrollback, each row ended by '\n'
    QString screenText() const;           // the rows on the live screen, one line per row
    Snapshot snapshot();                  // lays the grid out first when the widget's size changed
    void scrollToAbsoluteRow(qint64 row); // clamped; past the bottom means "follow the output"
    bool followsOutput() const { return !m_scrollTop.has_value(); }
    std::optional<qint64> previousPromptMark(); // nearest prompt mark above the top row on view
    std::optional<qint64> nextPromptMark();     // nearest prompt mark below it

    // ---- observers and hooks ----
    int addEscapeObserver(EscapeObserver observer); // returns a token for removeEscapeObserver()
    void removeEscapeObserver(int token);           // no call of it starts after this returns
    void setRawOutputTap(RawOutputTap tap);

    // Keeps the child's output from now on instead of showing it; releaseOutput() shows everything
    // kept, in order, and lets output flow again. When the kept output passes outputCap() bytes, the
    // output-cap handler runs once (on the GUI thread); the output is still kept.
    void holdOutput();
    void releaseOutput();
    bool outputHeld() const;
    void setOutputCap(qsizetype bytes);
    qsizetype outputCap() const;
    void setOutputCapHandler(std::function<void()> handler);
    // Runs before typed, composed or pasted input goes to the child; the input is still sent.
    void setWillSendUserInput(std::function<void()> hook);
    // Whether the window takes one of ShortcutTable's chords now (given its command); without it every
    // one is the window's. A chord the window does not take is the program's, as xterm sends it.
    void setChordTaken(std::function<bool(const QString& command)> taken) { m_chordTaken = std::move(taken); }

    // The user activated a link: an OSC 8 hyperlink (click) or a URL in the text (Ctrl+click).
    // `params` are the OSC 8 parameters (empty for detected URLs). Default: the desktop opens it.
    virtual void openLink(const QString& text, const QMap<QString, QString>& params);

    // ---- renderer switches ----
    // Empty on success, else why not (no OpenGL 3.3, a shader or framebuffer failure); the view then
    // keeps the classic renderer. A GPU surface that fails after the switch falls back by itself,
    // emits rendererChanged() and refuses the GPU renderer from then on.
    QString setGpuRenderer(bool on);
    bool gpuRenderer() const { return m_gpu != nullptr; }
    // A widget of the window lies over the text area (a panel, a toast): while any does, the view paints
    // itself, since the GPU surface is a window of its own that the window system stacks above every
    // widget and would hide it. `cover` is forgotten when it is destroyed.
    void setCoveredBy(QObject* cover, bool covered);
    bool covered() const { return m_covered; }
    // Covers, or uncovers, each view inside `root` by `cover` (a descendant of `root`) as it now lies:
    // shown and overlapping, or not.
    static void coverViews(QWidget& root, QWidget& cover);
    // From now on `cover` covers the views beside it (inside its parent) wherever it is shown, moved or
    // resized to, and uncovers them when hidden.
    static void coverWhileShown(QWidget& cover);
    // At most one pass over each GPU frame (null clears it); it runs only while the GPU renderer
    // draws. The view does not own it.
    void setPostProcessor(PostProcessor* processor);
    PostProcessor* postProcessor() const { return m_post; }
    // The text area as the active renderer drew it last (GPU frames read back from the surface).
    QImage renderedFrame();
    // Glyph pictures the classic renderer keeps (none while the view is out of sight).
    qsizetype cachedGlyphs() const { return m_renderer.glyphs().size(); }
    // "classic" parsing turns the engine's bulk fast paths off; both parse the same.
    void setFastIngest(bool on);
    bool fastIngest() const { return m_pump->fastIngest(); }
    void setFloodFrameInterval(double seconds);
    double floodFrameInterval() const { return m_pump->floodInterval(); }

    // True while output or a redraw waits for its frame (tests and the harness wait for false).
    bool framePending() const;
    // Frames the output pacing has let through so far (tests and the harness).
    int framesDrawn() const { return m_framesDrawn; }
    // Whether a frame with output (the child's or fed) has been drawn: the window's first real content.
    bool outputDrawn() const { return m_outputDrawn; }

    // Runs `fn` with the terminal under its lock (for reading state; tests and the harness).
    template <typename Fn> auto withTerminal(Fn&& fn) const
    {
        std::lock_guard lock(m_mutex);
        return fn(static_cast<const vt::Terminal&>(*m_terminal));
    }

signals:
    void titleChanged(const QString& title);
    void childExited(std::optional<int> exitCode);
    void bellRang();
    // A paste of another program's copy made nothing, and why: its owner did not answer or fell silent
    // in the middle, quit, refused, held no text or nothing, or the copy is larger than the reader keeps
    // (a part of it would be a wrong paste, so none is made).
    void pasteMissed(TerminalPaneRules::PasteMiss why);
    void frameRendered(); // after each paint
    // What the user typed (or pasted) went to the child; then the frame that answers it is on its way to
    // the display. Other painting in the window can wait between the two: the echo goes first.
    void userInputSent();
    void echoShown();
    void rendererChanged(); // the GPU renderer went on or off

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    // The command of a ShortcutTable chord the window takes now; none for any other key.
    std::optional<QString> windowChord(const QKeyEvent* e) const;

    // Typed or pasted input: the will-send hook, then the child. `place`, when given, is the place in
    // the input the pump kept for it (TerminalPump::reserveInput).
    void sendUserInput(const std::string& bytes, quint64 place = 0);
    // The same for input made on a worker thread (a large paste); what is sent later waits behind it.
    void sendUserInputMade(std::function<std::string()> make, quint64 place = 0);
    void userInputGoes(); // the will-send hook, and the view back at the bottom

private:
    enum class SelectMode { Cell, Word, Line };

    // ---- frames (GUI thread) ----
    void onOutputEvent();
    void scheduleFrame();
    void repaintUnfinishedRows();
    void onFrameTimer();
    void takeFrame();
    bool synchronizedOutputHeld() const;
    void copySnapshot();
    void settleBackingStore();
    void updateUnpainted(const QRect& area);
    void updateScrollBar();
    void updateCursorBlink();
    void applyFont();
    void relayout();
    void syncGeometry();                      // a hidden widget gets no resize event: lay out before the grid matters
    QSize gridFor(const QSize& widget) const; // columns and rows the terminal gets at that size
    QRect textArea() const;
    QRect rowRect(int index) const;
    void updateRow(int index); // repaints one row on the active renderer
    ClassicRenderer::Overlay overlay() const;
    // The same for the GPU surface, with the lines of the window's scanline layer, which no widget can
    // draw over a native surface.
    ViewOverlay gpuOverlay() const;
    bool gpuDraws() const { return m_gpu && !m_covered; } // else this view paints its text itself
    void setRasterFont();                                 // the rasteriser to this view's font and scale
    void syncPixelRatio();
    void dropGoneCovers();
    void onGpuFailed(const QString& error);

    // ---- input helpers (TerminalViewInput.cpp) ----
    vt::CellPos cellAt(const QPoint& pos, bool clampToView = true) const;
    int screenRowAt(const QPoint& pos) const;
    vt::Modes modesNow() const; // read at input time: a frame may not have run since the last change
    bool mouseReporting(Qt::KeyboardModifiers mods) const;
    bool reportMouse(QMouseEvent* e, int action);
    void updateSelection();
    void copySelectionTo(bool primary);
    // Another program's clipboard is read without waiting on it; the text goes to the child when it comes.
    // From the moment of the paste, later input waits behind it until it is sent or refused.
    void paste(bool primary);
    void pasteText(const QString& text);
    void pasteUtf8(const QByteArray& utf8, quint64 place = 0);
    bool openLinkAt(const vt::CellPos& cell, bool urls);
    // A link's first and last cell; a plain URL may run on over soft-wrapped rows.
    struct LinkExtent {
        vt::CellPos first, last;
    };
    std::optional<LinkExtent> linkAt(const vt::CellPos& cell, bool urls, QString* text,
                                     QMap<QString, QString>* params) const;
    // The hovered link in rows on view: from column `from` of `row` to column `to` of `lastRow`.
    struct Hover {
        int row = -1, from = 0, lastRow = -1, to = -1;
        bool operator==(const Hover&) const = default;
    };
    Hover hoverOf(const LinkExtent& link) const;
    void setHover(const Hover& hover);
    void scrollBy(int lines);
    void snapToBottom();

    // The session pump, and its lock and terminal for what the view reads (painting, selection,
    // input). The lock is never held while calling out to user code.
    std::unique_ptr<TerminalPump> m_pump;
    std::mutex& m_mutex;
    vt::Terminal* const m_terminal;
    std::function<void()> m_willSend;
    std::function<bool(const QString&)> m_chordTaken;

    // GUI-thread state
    std::unique_ptr<GlyphAtlasStore> m_ownAtlases; // when none was handed in
    GlyphAtlasStore* m_atlases = nullptr;
    GlyphRasterizer m_raster; // in the view's font and scale; both renderers draw with it
    ClassicRenderer m_renderer;
    std::unique_ptr<GpuRenderer> m_gpu; // the GPU surface while it draws
    QList<QPointer<QObject>> m_covers;  // widgets over the text area (setCoveredBy)
    bool m_covered = false;             // the GPU surface is hidden for them and this view paints
    PostProcessor* m_post = nullptr;
    QString m_gpuFailure; // a GPU surface failed after the switch: refused for the rest of its life
    ScreenSnapshot m_snap;
    bool m_unfinishedPending = false;      // rows that lacked glyphs are to be painted again
    bool m_altScreen = false;              // as of the last frame
    std::optional<vt::AbsRow> m_scrollTop; // top row while scrolled back; none = follow output
    vt::AbsRow m_firstRow, m_liveTop;
    vt::AbsRow m_snapTop;
    bool m_fullRedraw = true;
    // The cursor as the last frame drew it: a change of any of these repaints its row.
    struct DrawnCursor {
        int row = -1;
        int column = 0;
        bool visible = true;
        vt::CursorShape shape = vt::CursorShape::Block;
        bool blinking = true;
        bool operator==(const DrawnCursor&) const = default;
    };
    DrawnCursor m_drawnCursor;
    QElapsedTimer m_clock;
    QTimer m_frameTimer;
    QRect m_painting;    // the area a paint in progress draws
    QRegion m_frameArea; // what the last frame taken asked to repaint
    int m_framesDrawn = 0;
    bool m_outputFramed = false; // the snapshot holds output; it is drawn at the next paint
    bool m_outputDrawn = false;
    QTimer m_blinkTimer;
    bool m_cursorOn = true;
    QScrollBar* m_scrollBar = nullptr;
    bool m_updatingScrollBar = false;
    QColor m_selectionColor;
    QString m_preedit;
    std::unique_ptr<Clipboard> m_ownClipboard; // one that does nothing, when none was handed in
    Clipboard& m_clipboard;
    std::optional<quint64> m_pasteLook; // the look at another program's text under way
    quint64 m_pastePlace = 0;           // the input's place for the text it reads
    qreal m_dpr = 1;
    QSize m_laidOut;

    // mouse
    SelectMode m_selectMode = SelectMode::Cell;
    bool m_selecting = false;
    bool m_dragged = false;
    vt::CellPos m_anchor, m_head;
    QPoint m_pressPos;
    qint64 m_lastDoubleClickMs = -1'000'000;
    QPoint m_lastReportCell{-1, -1};
    int m_wheelRemainder = 0;
    Hover m_hover;
};
