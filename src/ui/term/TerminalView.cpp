#include "ui/term/TerminalView.h"

#include "core/system/Clipboard.h"
#include "core/term/ShellJobs.h"
#include "ui/kit/FixedPitchFont.h"
#include "ui/render/GlSupport.h"
#include "ui/render/GlyphAtlasStore.h"
#include "ui/render/GpuRenderer.h"
#include "ui/render/SnapshotBuilder.h"
#include "ui/theme/Scanlines.h"
#include "vt/pty/PtyChild.h"

#include <QAccessible>
#include <QBackingStore>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <limits>

namespace {
constexpr int kBlinkMs = 530;

vt::Terminal::Rgb toRgb(const QColor& c)
{
    const QColor s = c.toRgb();
    return {uint8_t(s.red()), uint8_t(s.green()), uint8_t(s.blue())};
}

QColor toQColor(vt::Terminal::Rgb c)
{
    return QColor(c.r, c.g, c.b);
}
} // namespace

TerminalView::TerminalView(QWidget* parent, GlyphAtlasStore* atlases, Clipboard* clipboard)
    : QWidget(parent), m_pump(std::make_unique<TerminalPump>()), m_mutex(m_pump->mutex()),
      m_terminal(&m_pump->terminal()), m_ownAtlases(atlases ? nullptr : std::make_unique<GlyphAtlasStore>()),
      m_atlases(atlases ? atlases : m_ownAtlases.get()),
      m_renderer(m_raster, &m_atlases->colourGlyphs(), &m_atlases->glyphCoverage(), &m_atlases->installedFaces()),
      m_ownClipboard(clipboard ? nullptr : std::make_unique<Clipboard>()),
      m_clipboard(clipboard ? *clipboard : *m_ownClipboard)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    m_clock.start();

    // The pump queues its signals to the GUI thread; they pass straight through.
    TerminalPump* pump = m_pump.get();
    connect(pump, &TerminalPump::outputReady, this, &TerminalView::onOutputEvent);
    connect(pump, &TerminalPump::titleChanged, this, &TerminalView::titleChanged);
    connect(pump, &TerminalPump::childExited, this, &TerminalView::childExited);
    connect(pump, &TerminalPump::bellRang, this, &TerminalView::bellRang);

    m_selectionColor = QColor(0x3a, 0x6e, 0xa5);
    m_selectionColor.setAlphaF(0.4f);

    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setCursor(Qt::ArrowCursor);
    m_scrollBar->setRange(0, 0);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_updatingScrollBar)
            scrollToAbsoluteRow(m_firstRow.value + value);
    });

    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &TerminalView::onFrameTimer);
    m_blinkTimer.setInterval(kBlinkMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_cursorOn = !m_cursorOn;
        if (m_snap.cursorRow >= 0)
            updateRow(m_snap.cursorRow);
    });

    QFont f = FixedPitchFont::system();
    f.setPointSizeF(12);
    setFont(f);
    applyFont();
    copySnapshot();
}

TerminalView::~TerminalView()
{
    // The clipboard outlives the view: a look still under way tells nobody.
    if (m_pasteLook)
        m_clipboard.giveUp(*m_pasteLook);
    // The reader thread calls into the pump: it must be gone before any member is.
    m_pump.reset();
    m_gpu.reset(); // it draws from members of this view
}

// ---------------------------------------------------------------------------------------------
// The child process

QStringList TerminalView::defaultEnvironment(const QString& termName, bool trueColor)
{
    QStringList out;
    for (const std::string& e : vt::PtyChild::defaultEnvironment(termName.toStdString(), trueColor))
        out << QString::fromStdString(e);
    return out;
}

bool TerminalView::startChild(const QString& exe, const QStringList& args, const QStringList& env, const QString& argv0,
                              const QString& cwd)
{
    syncGeometry();
    return m_pump->startChild(exe, args, env, argv0, cwd, cellWidth(), cellHeight());
}

qint64 TerminalView::childPid() const
{
    return m_pump->childPid();
}

qint64 TerminalView::foregroundGroup() const
{
    return m_pump->foregroundGroup();
}

std::optional<QString> TerminalView::foregroundProgram() const
{
    return ShellJobs::foregroundProgram(childPid(), foregroundGroup());
}

void TerminalView::sendInput(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    snapToBottom();
    m_pump->write(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void TerminalView::sendUserInput(const std::string& bytes, quint64 place)
{
    if (bytes.empty()) {
        m_pump->dropInput(place);
        return;
    }
    userInputGoes();
    if (place)
        m_pump->writePlaced(place, bytes);
    else
        m_pump->write(bytes);
    emit userInputSent();
    settleBackingStore();
}

void TerminalView::sendUserInputMade(std::function<std::string()> make, quint64 place)
{
    userInputGoes();
    m_pump->writeMade(std::move(make), place);
    settleBackingStore();
}

void TerminalView::userInputGoes()
{
    if (m_willSend) {
        auto hook = m_willSend; // the hook may replace itself
        hook();
    }
    snapToBottom();
}

void TerminalView::feed(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    syncGeometry();
    m_pump->feed(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// ---------------------------------------------------------------------------------------------
// Links

void TerminalView::openLink(const QString& text, const QMap<QString, QString>&)
{
    const QUrl url(text);
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}

// ---------------------------------------------------------------------------------------------
// Appearance

void TerminalView::setAnsiColors(const QList<QColor>& colors)
{
    {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < std::min<qsizetype>(16, colors.size()); ++i)
            if (colors[i].isValid())
                m_terminal->setPaletteColor(i, toRgb(colors[i]));
    }
    requestRedraw();
}

void TerminalView::setForegroundColor(const QColor& c)
{
    if (!c.isValid())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_terminal->setDefaultForeground(toRgb(c));
    }
    requestRedraw();
}

void TerminalView::setBackgroundColor(const QColor& c)
{
    if (!c.isValid())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_terminal->setDefaultBackground(toRgb(c));
    }
    requestRedraw();
}

void TerminalView::setCaretColor(const QColor& c)
{
    if (!c.isValid())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_terminal->setCursorColor(toRgb(c));
    }
    requestRedraw();
}

void TerminalView::setSelectionBackground(const QColor& c)
{
    if (!c.isValid())
        return;
    m_selectionColor = c;
    requestRedraw();
}

QColor TerminalView::foregroundColor() const
{
    std::lock_guard lock(m_mutex);
    return toQColor(m_terminal->defaultForeground());
}

QColor TerminalView::backgroundColor() const
{
    std::lock_guard lock(m_mutex);
    return toQColor(m_terminal->defaultBackground());
}

QColor TerminalView::caretColor() const
{
    std::lock_guard lock(m_mutex);
    return toQColor(m_terminal->cursorColor());
}

void TerminalView::requestRedraw()
{
    m_fullRedraw = true;
    scheduleFrame();
}

void TerminalView::setFloodFrameInterval(double seconds)
{
    m_pump->setFloodInterval(seconds);
}

QString TerminalView::setGpuRenderer(bool on)
{
    if (on == gpuRenderer())
        return {};
    if (!on) {
        m_gpu.reset();
        requestRedraw();
        update();
        emit rendererChanged();
        return {};
    }
    if (!m_gpuFailure.isEmpty())
        return m_gpuFailure;
    // Before any context is made where it can be: a software rasteriser, once loaded, keeps tens of
    // MiB resident.
    if (QString noDevice = GlSupport::deviceProblem(); !noDevice.isEmpty())
        return noDevice;
    if (QString error = GlSupport::probe(); !error.isEmpty())
        return error;
    // Checked once per run in a throwaway context, so a view never shows a surface that cannot draw.
    static const QString setupFailure = [] {
        GlSupport::ScopedContext scoped;
        return scoped.isValid() ? GpuRenderer::checkSetup() : scoped.error();
    }();
    if (!setupFailure.isEmpty())
        return setupFailure;
    m_gpu = std::make_unique<GpuRenderer>(
        m_raster, m_snap, *m_atlases, [this] { return gpuOverlay(); }, [this] { syncPixelRatio(); }, this);
    m_gpu->setPostProcessor(m_post);
    m_gpu->setGeometry(textArea());
    connect(m_gpu.get(), &GpuRenderer::frameRendered, this, [this] {
        m_outputDrawn = m_outputFramed;
        emit frameRendered();
    });
    connect(m_gpu.get(), &GpuRenderer::failed, this, &TerminalView::onGpuFailed);
    m_gpu->setVisible(!m_covered);
    m_scrollBar->raise();
    requestRedraw();
    emit rendererChanged();
    return {};
}

void TerminalView::setCoveredBy(QObject* cover, bool covered)
{
    m_covers.removeIf([cover](const QPointer<QObject>& c) { return c.isNull() || c == cover; });
    if (covered) {
        m_covers.append(cover);
        // A cover that goes without saying so must not keep the surface hidden.
        connect(cover, &QObject::destroyed, this, &TerminalView::dropGoneCovers, Qt::UniqueConnection);
    }
    const bool now = !m_covers.isEmpty();
    if (now == m_covered)
        return;
    m_covered = now;
    if (!m_gpu)
        return;
    m_gpu->setVisible(!now);
    m_scrollBar->raise();
    if (now) {
        m_fullRedraw = true;
        requestRedraw();
        update();
    } else {
        // Its rows are as old as the cover.
        m_gpu->markAll();
        m_gpu->requestFrame();
    }
}

void TerminalView::dropGoneCovers()
{
    setCoveredBy(nullptr, false);
}

void TerminalView::coverViews(QWidget& root, QWidget& cover)
{
    const QRect over(cover.mapTo(&root, QPoint()), cover.size());
    for (TerminalView* view : root.findChildren<TerminalView*>()) {
        const QRect text(view->mapTo(&root, QPoint()), view->textArea().size());
        view->setCoveredBy(&cover, cover.isVisible() && over.intersects(text));
    }
}

namespace {

// Follows a covering widget's showing, hiding, moves and resizes for coverViews().
class CoverWatch : public QObject {
public:
    explicit CoverWatch(QWidget& cover) : QObject(&cover), m_cover(cover) { cover.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (QWidget* root = m_cover.parentWidget(); root && watched == &m_cover)
                TerminalView::coverViews(*root, m_cover);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget& m_cover;
};

} // namespace

void TerminalView::coverWhileShown(QWidget& cover)
{
    new CoverWatch(cover);
}

void TerminalView::onGpuFailed(const QString& error)
{
    if (!m_gpu)
        return;
    m_gpuFailure = error;
    m_gpu->hide();
    m_gpu.release()->deleteLater(); // it is still emitting
    requestRedraw();
    update();
    emit rendererChanged();
}

void TerminalView::setPostProcessor(PostProcessor* processor)
{
    m_post = processor;
    if (m_gpu)
        m_gpu->setPostProcessor(processor);
}

QImage TerminalView::renderedFrame()
{
    syncGeometry();
    if (gpuDraws())
        return m_gpu->grabFramebuffer();
    return grab(textArea()).toImage();
}

int TerminalView::columns()
{
    syncGeometry(); // laying out is not a visible change
    std::lock_guard lock(m_mutex);
    return m_terminal->columns();
}

int TerminalView::rows()
{
    syncGeometry(); // laying out is not a visible change
    std::lock_guard lock(m_mutex);
    return m_terminal->rows();
}

QSize TerminalView::sizeForCells(int cols, int rowCount) const
{
    return QSize(cols * cellWidth() + m_scrollBar->sizeHint().width(), rowCount * cellHeight());
}

QSize TerminalView::sizeHint() const
{
    return sizeForCells(80, 24);
}

QRect TerminalView::textArea() const
{
    return QRect(0, 0, std::max(0, width() - m_scrollBar->width()), height());
}

QRect TerminalView::rowRect(int index) const
{
    return QRect(0, index * cellHeight(), textArea().width(), cellHeight());
}

void TerminalView::updateRow(int index)
{
    // The GPU surface draws whole frames from rows it keeps; what moved on top (cursor, link,
    // preedit) is redrawn each frame.
    if (gpuDraws())
        m_gpu->requestFrame();
    else
        update(rowRect(index));
}

void TerminalView::applyFont()
{
    m_dpr = devicePixelRatioF();
    setRasterFont();
    updateGeometry();
    relayout();
    requestRedraw();
}

void TerminalView::syncGeometry()
{
    if (size() != m_laidOut)
        relayout();
}

void TerminalView::relayout()
{
    m_laidOut = size();
    const int sbWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - sbWidth, 0, sbWidth, height());
    if (m_gpu)
        m_gpu->setGeometry(textArea());
    const int cols = std::max(2, (width() - sbWidth) / cellWidth());
    const int rowCount = std::max(1, height() / cellHeight());
    {
        std::lock_guard lock(m_mutex);
        m_terminal->cellPixelWidth = cellWidth();
        m_terminal->cellPixelHeight = cellHeight();
        if (cols == m_terminal->columns() && rowCount == m_terminal->rows())
            return;
        m_terminal->resize(cols, rowCount);
    }
    m_pump->resizeChild(cols, rowCount, cols * cellWidth(), rowCount * cellHeight());
    m_fullRedraw = true;
    copySnapshot(); // the next paint must not draw rows of the old size
}

// ---------------------------------------------------------------------------------------------
// Text, selection, scrolling

bool TerminalView::hasSelection() const
{
    std::lock_guard lock(m_mutex);
    return m_terminal->hasSelection();
}

std::optional<QString> TerminalView::selectedText() const
{
    std::lock_guard lock(m_mutex);
    const auto text = m_terminal->selectedText();
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

void TerminalView::selectAll()
{
    {
        std::lock_guard lock(m_mutex);
        m_terminal->selectAll();
    }
    requestRedraw();
}

void TerminalView::selectNone()
{
    {
        std::lock_guard lock(m_mutex);
        m_terminal->clearSelection();
    }
    m_selecting = false;
    requestRedraw();
}

QString TerminalView::bufferText() const
{
    std::lock_guard lock(m_mutex);
    return QString::fromStdString(m_terminal->bufferText());
}

QString TerminalView::screenText() const
{
    std::lock_guard lock(m_mutex);
    return QString::fromStdString(m_terminal->screenText());
}

TerminalView::Snapshot TerminalView::snapshot()
{
    syncGeometry(); // laying out is not a visible change
    std::lock_guard lock(m_mutex);
    const vt::AbsRow live = m_terminal->topVisibleRow();
    vt::AbsRow top = live;
    if (m_scrollTop)
        top = std::clamp(*m_scrollTop, m_terminal->firstRow(), live);
    return Snapshot{m_terminal->rows(), top.value};
}

void TerminalView::scrollToAbsoluteRow(qint64 row)
{
    syncGeometry();
    {
        std::lock_guard lock(m_mutex);
        const vt::AbsRow live = m_terminal->topVisibleRow();
        if (vt::AbsRow(row) >= live)
            m_scrollTop.reset();
        else
            m_scrollTop = std::max(vt::AbsRow(row), m_terminal->firstRow());
    }
    m_fullRedraw = true;
    copySnapshot();
    QAccessibleEvent ev(this, QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&ev);
}

void TerminalView::scrollBy(int lines)
{
    scrollToAbsoluteRow(snapshot().topRow + lines);
}

void TerminalView::snapToBottom()
{
    if (!m_scrollTop)
        return;
    m_scrollTop.reset();
    m_fullRedraw = true;
    scheduleFrame();
}

std::optional<qint64> TerminalView::previousPromptMark()
{
    const qint64 top = snapshot().topRow;
    std::lock_guard lock(m_mutex);
    if (auto r = m_terminal->previousPromptMark(vt::AbsRow(top)))
        return r->value;
    return std::nullopt;
}

std::optional<qint64> TerminalView::nextPromptMark()
{
    const qint64 top = snapshot().topRow;
    std::lock_guard lock(m_mutex);
    if (auto r = m_terminal->nextPromptMark(vt::AbsRow(top)))
        return r->value;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Frames

void TerminalView::onOutputEvent()
{
    // The notice stays pending until the frame is drawn: output parsed meanwhile joins that frame
    // without waking this thread again, unless it answers typed input: then the frame waiting for its
    // display-rate slot is drawn now.
    if (m_frameTimer.isActive() && m_pump->frameAnswersInput())
        onFrameTimer();
    else
        scheduleFrame();
}

void TerminalView::scheduleFrame()
{
    // With nothing to wait for (a typed key's echo after a quiet spell) the frame is drawn now, not on
    // a later turn of the event loop.
    if (!m_frameTimer.isActive())
        onFrameTimer();
}

bool TerminalView::synchronizedOutputHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_terminal->modes().synchronizedOutput;
}

void TerminalView::onFrameTimer()
{
    const int64_t wait = m_pump->frameDelay(synchronizedOutputHeld());
    if (wait > 0) {
        m_frameTimer.start(int(wait));
        return;
    }
    const bool echo = m_pump->frameAnswersInput();
    takeFrame();
    // A typed key's echo is painted and sent to the display now, in the output's event, rather than
    // on the repaint request's later turn of the event loop behind whatever else is queued.
    if (echo && !m_frameArea.isEmpty() && m_painting.isNull() && isVisible()) {
        repaint(m_frameArea);
        QMetaObject::invokeMethod(this, &TerminalView::settleBackingStore, Qt::QueuedConnection);
    }
    if (echo)
        emit echoShown();
}

void TerminalView::settleBackingStore()
{
    // X11's shared-memory backing store waits for the display (a round trip) before it paints over pixels
    // the display may still be reading from an earlier flush. Waiting here, after a flush or while the
    // shell answers a key, keeps that wait off the path of the next echo. Other platforms' stores may
    // take a new buffer at every paint: they are left alone.
    static const bool x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr;
    QBackingStore* store = backingStore();
    if (!x11 || !store || !isVisible() || gpuDraws())
        return;
    store->beginPaint(QRegion(QRect(mapTo(window(), QPoint()), size())));
    store->endPaint();
}

void TerminalView::takeFrame()
{
    m_frameTimer.stop();
    m_outputFramed = m_pump->frameDrawn() > 0 || m_outputFramed;
    ++m_framesDrawn;
    copySnapshot();
}

void TerminalView::copySnapshot()
{
    m_frameArea = QRegion();
    std::vector<int> changed;
    bool full = m_fullRedraw;
    {
        std::lock_guard lock(m_mutex);
        const vt::Terminal& t = *m_terminal;
        vt::Terminal::Damage damage = m_terminal->takeDamage();
        const int rowCount = t.rows(), cols = t.columns();
        m_firstRow = t.firstRow();
        m_liveTop = t.topVisibleRow();
        if (m_scrollTop) {
            m_scrollTop = std::max(*m_scrollTop, m_firstRow); // its rows may have been evicted
            if (*m_scrollTop >= m_liveTop)
                m_scrollTop.reset();
        }
        const vt::AbsRow top = m_scrollTop.value_or(m_liveTop);
        const bool alt = t.altScreenActive();
        full = full || damage.full || top != m_snapTop || alt != m_altScreen || rowCount != int(m_snap.rows.size()) ||
               cols != m_snap.columns || (m_scrollTop && !damage.rows.empty());
        m_altScreen = alt;

        SnapshotBuilder builder(t);
        builder.copyColors(m_snap);
        m_snap.columns = cols;
        m_snap.rows.resize(size_t(rowCount));
        m_snapTop = top;
        if (full) {
            for (int i = 0; i < rowCount; ++i)
                builder.copyRow(top + i, cols, m_snap.rows[size_t(i)]);
        } else {
            for (int screenRow : damage.rows) {
                const int i = int((m_liveTop + screenRow) - top);
                if (i < 0 || i >= rowCount)
                    continue;
                builder.copyRow(top + i, cols, m_snap.rows[size_t(i)]);
                changed.push_back(i);
            }
        }
        const vt::CursorState cs = t.cursor();
        const int64_t cursorIndex = cs.row - top;
        m_snap.cursorRow = cursorIndex >= 0 && cursorIndex < rowCount ? int(cursorIndex) : -1;
        m_snap.cursorColumn = cs.col.value;
        m_snap.cursorVisible = cs.visible;
        m_snap.cursorShape = cs.shape;
        m_snap.cursorBlinking = cs.blinking;
    }
    m_fullRedraw = false;
    const DrawnCursor cursor{m_snap.cursorRow, m_snap.cursorColumn, m_snap.cursorVisible, m_snap.cursorShape,
                             m_snap.cursorBlinking};
    if (gpuDraws()) {
        if (full)
            m_gpu->markAll();
        for (int i : changed)
            m_gpu->markRow(i);
        if (full || !changed.empty() || cursor != m_drawnCursor)
            m_gpu->requestFrame();
    } else if (full) {
        updateUnpainted(rect());
    } else {
        for (int i : changed)
            updateUnpainted(rowRect(i));
        // A cursor shown again, or given another shape or blink, on the row it was on changes no cell.
        if (cursor != m_drawnCursor) {
            if (m_drawnCursor.row >= 0)
                updateUnpainted(rowRect(m_drawnCursor.row));
            if (cursor.row >= 0 && cursor.row != m_drawnCursor.row)
                updateUnpainted(rowRect(cursor.row));
        }
    }
    m_drawnCursor = cursor;
    // The underline of a hovered link goes with the text under it.
    if (m_hover.row >= 0 && (full || std::any_of(changed.begin(), changed.end(),
                                                 [&](int i) { return i >= m_hover.row && i <= m_hover.lastRow; })))
        setHover({});
    updateScrollBar();
    updateCursorBlink();
}

void TerminalView::updateUnpainted(const QRect& area)
{
    // A frame taken during a paint is drawn by that paint where it covers it.
    if (!m_painting.contains(area)) {
        update(area);
        m_frameArea += area;
    }
}

void TerminalView::updateScrollBar()
{
    m_updatingScrollBar = true;
    const int range = int(std::min<int64_t>(m_liveTop - m_firstRow, std::numeric_limits<int>::max()));
    m_scrollBar->setRange(0, range);
    m_scrollBar->setPageStep(std::max(1, int(m_snap.rows.size())));
    m_scrollBar->setValue(int(m_snapTop - m_firstRow));
    m_updatingScrollBar = false;
}

void TerminalView::updateCursorBlink()
{
    const bool blink = hasFocus() && m_snap.cursorBlinking && m_snap.cursorVisible;
    if (blink && !m_blinkTimer.isActive()) {
        m_cursorOn = true;
        m_blinkTimer.start();
    } else if (!blink && m_blinkTimer.isActive()) {
        m_blinkTimer.stop();
        m_cursorOn = true;
        if (m_snap.cursorRow >= 0)
            updateRow(m_snap.cursorRow);
    }
}

ClassicRenderer::Overlay TerminalView::overlay() const
{
    ClassicRenderer::Overlay o;
    o.selection = m_selectionColor;
    o.focused = hasFocus();
    o.cursorOn = m_cursorOn;
    o.preedit = m_preedit;
    o.linkRow = m_hover.row;
    o.linkFrom = m_hover.from;
    o.linkLastRow = m_hover.lastRow;
    o.linkTo = m_hover.to;
    return o;
}

ViewOverlay TerminalView::gpuOverlay() const
{
    ViewOverlay o = overlay();
    // The layer is a direct child of the window's root view, over all of it.
    const Scanlines* layer = nullptr;
    for (const QWidget* w = parentWidget(); w && !layer; w = w->parentWidget())
        layer = w->findChild<Scanlines*>(QString(), Qt::FindDirectChildrenOnly);
    if (!layer || !layer->isVisible() || !Scanlines::isVisibleAt(layer->opacity()))
        return o;
    // Its lines lie at y = 0, pitch, 2 × pitch … of its own rectangle.
    const int top = mapTo(layer->parentWidget(), QPoint()).y() - layer->y();
    o.scanline = Scanlines::lineColor(layer->opacity());
    o.scanlinePitch = Scanlines::pitch;
    o.scanlineFirst = ((-top) % Scanlines::pitch + Scanlines::pitch) % Scanlines::pitch;
    o.scanlineArea = textArea().size();
    return o;
}

void TerminalView::setRasterFont()
{
    m_raster.setFont(font(), m_dpr);
    m_renderer.rasterizerChanged();
}

void TerminalView::syncPixelRatio()
{
    if (!qFuzzyCompare(devicePixelRatioF(), m_dpr)) { // moved to a screen of another scale
        m_dpr = devicePixelRatioF();
        setRasterFont();
        if (m_gpu)
            m_gpu->markAll();
    }
}

void TerminalView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect area = textArea();
    // The scroll bar is see-through and this view paints opaquely, so the strip under the bar is ours:
    // left alone it shows whatever the window held there before (a closed drawer's pixels).
    const QRect underBar = e->rect().intersected(QRect(area.width(), 0, width() - area.width(), height()));
    if (!underBar.isEmpty())
        p.fillRect(underBar, QColor::fromRgb(m_snap.background));
    if (gpuDraws())
        return; // the GPU surface covers the text area
    syncPixelRatio();
    // Output parsed while the window was being shown joins the window's first frame rather than waiting
    // behind it for a frame of its own.
    if (!m_outputFramed && m_pump->outputPending() && !synchronizedOutputHeld()) {
        m_painting = e->rect();
        takeFrame();
        m_painting = QRect();
    }
    const int ch = cellHeight();
    const QRect r = e->rect().intersected(area);
    m_unfinishedPending = false;
    if (!r.isEmpty()) {
        m_renderer.paintRows(p, m_snap, r.top() / ch, r.bottom() / ch, area.width(), overlay());
        repaintUnfinishedRows();
    }
    const int used = int(m_snap.rows.size()) * ch;
    if (used < height())
        p.fillRect(QRect(0, used, area.width(), height() - used), QColor::fromRgb(m_snap.background));
    m_outputDrawn = m_outputFramed;
    emit frameRendered();
}

void TerminalView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void TerminalView::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange && m_scrollBar)
        applyFont();
}

void TerminalView::repaintUnfinishedRows()
{
    // Glyphs past the paint's budget come in the next paints, even when no more output arrives; the
    // window's loop turns in between.
    if (m_renderer.unfinishedRows().empty() || m_unfinishedPending)
        return;
    m_unfinishedPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, rows = m_renderer.unfinishedRows()] {
            if (!isVisible()) {
                m_unfinishedPending = false; // painted whole when shown
                return;
            }
            for (int row : rows)
                update(rowRect(row));
        },
        Qt::QueuedConnection);
}

bool TerminalView::framePending() const
{
    return m_pump->outputPending() || m_frameTimer.isActive() || (gpuDraws() && m_gpu->framePending()) ||
           m_unfinishedPending;
}

void TerminalView::setFastIngest(bool on)
{
    m_pump->setFastIngest(on);
}

// ---------------------------------------------------------------------------------------------
// Held output and observers: the pump's

void TerminalView::holdOutput()
{
    m_pump->holdOutput();
}

void TerminalView::releaseOutput()
{
    m_pump->releaseOutput();
}

bool TerminalView::outputHeld() const
{
    return m_pump->outputHeld();
}

void TerminalView::setOutputCap(qsizetype bytes)
{
    m_pump->setOutputCap(bytes);
}

qsizetype TerminalView::outputCap() const
{
    return m_pump->outputCap();
}

void TerminalView::setOutputCapHandler(std::function<void()> handler)
{
    m_pump->setOutputCapHandler(std::move(handler));
}

void TerminalView::setWillSendUserInput(std::function<void()> hook)
{
    m_willSend = std::move(hook);
}

int TerminalView::addEscapeObserver(EscapeObserver observer)
{
    return m_pump->addEscapeObserver(std::move(observer));
}

void TerminalView::removeEscapeObserver(int token)
{
    m_pump->removeEscapeObserver(token);
}

void TerminalView::setRawOutputTap(RawOutputTap tap)
{
    m_pump->setRawOutputTap(std::move(tap));
}
