/*
 * Runs a small question-and-answer chat in a drawer panel. A question passes from send() to the
 * client's post, comes back through finish(), and both it and the answer enter the record list
 * through append(). From there syncTranscript() brings the text document into line with the list,
 * colourVisible() tints what is in view, and refresh() sets the controls from the key, busy and
 * sharing state. The busy flag spans the whole exchange and keeps a second question from starting;
 * it has to change before append() runs, because append() redraws from it.
 */
#include "ui/chat/GrokBotWidget.h"

#include "core/base/Keychain.h"
#include "core/base/Run.h"
#include "core/chat/ChatWidgetRules.h"
#include "core/chat/GrokClient.h"
#include "core/chat/HttpPost.h"
#include "core/drawer/DrawerModel.h"
#include "core/shell/SessionContext.h"
#include "platform/Defaults.h"
#include "ui/chat/GrokConsentAlert.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/WidgetFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString noKey =
    QStringLiteral("No xAI API key yet. Click \u2699 and paste it \u2014 it's saved only in your keyring.");
const QString badgeText = QStringLiteral("\u25CF SCREEN SHARED");
const QString badgeHelp = QStringLiteral(
    "Each question also sends the terminal selection or visible screen to xAI. Click Screen to turn off.");
const QString hintText = QStringLiteral("grok> ask about your session. \u23CE to send.");
const QString thinkingText = QStringLiteral("grok> thinking\u2026");
const QString screenOnHelp = QStringLiteral(
    "Screen sharing ON: each question includes the terminal selection or visible screen. Click to stop.");
const QString screenOffHelp = QStringLiteral(
    "Screen sharing OFF: only what you type is sent. Click to include the terminal screen (asks first).");

// What a transcript line is, kept in its text's format: the colour comes from the theme when the line is
// drawn, so a new theme touches no line of the document.
constexpr int toneProperty = QTextFormat::UserProperty + 1;
// Starts at 1 because intProperty() gives 0 for text without the property; such text takes the
// default branch in colourVisible(), the same one that draws answers.
enum Tone { faint = 1, question, answer };

// Any role other than "user" gets the grok prefix, so failures read as Grok's lines too. A shared
// question "hi" becomes "you> hi  [screen shared]".
QString lineText(const GrokChat::Record& r)
{
    const QString prefix = r.role == QLatin1String("user") ? QStringLiteral("you> ") : QStringLiteral("grok> ");
    return prefix + r.text + (r.shared ? QStringLiteral("  [screen shared]") : QString());
}

QFont boldSmall(QFont::Weight weight)
{
    QFont font = WidgetFonts::small();
    font.setWeight(weight);
    return font;
}

// Gives bare declarations without a selector, so the caller wraps them, as in "QLabel { %1 }".
// Text and border share one colour because %1 stands in the template twice. The vertical padding
// comes first: 2 and 6 give "padding: 2px 6px".
QString outline(const QColor& color, int padY, int padX)
{
    return QStringLiteral("color: %1; background: transparent; border: 1px solid %1; border-radius: 3px; "
                          "padding: %2px %3px;")
        .arg(ChromeStyle::css(color))
        .arg(padY)
        .arg(padX);
}

} // namespace

// Empty services make the other constructor fall back to its own client and the consent alert.
GrokBotWidget::GrokBotWidget(const CyberTheme& theme, QWidget* parent) : GrokBotWidget(theme, Services{}, parent) {}

// A client made here is a child of the widget and goes with it; a client passed in keeps its
// owner. The three calls at the end need every child widget to exist, so they stay after the
// layout is built.
GrokBotWidget::GrokBotWidget(const CyberTheme& theme, Services services, QWidget* parent)
    : CyberWidget(theme, services.defaults, parent),
      m_client(services.client ? services.client : new GrokClient(GrokClient::Config(), this)),
      m_ask(services.ask ? std::move(services.ask)
                         : Ask([this](QWidget* parent) { return GrokConsentAlert::run(parent, &this->theme()); }))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    m_keyNotice = new QLabel(noKey, this);
    m_keyNotice->setTextFormat(Qt::PlainText);
    m_keyNotice->setWordWrap(true);
    m_keyNotice->setFont(WidgetFonts::small());
    column->addWidget(m_keyNotice);

    m_badge = new QLabel(badgeText, this);
    m_badge->setFont(boldSmall(QFont::Bold));
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setToolTip(badgeHelp);
    column->addWidget(m_badge, 0, Qt::AlignLeft);

    // One read-only document: text selectable with the mouse, and its own scrolling. The keyboard
    // stays in the question field.
    m_transcript = new Keyless<QTextEdit>(this);
    m_transcript->setReadOnly(true);
    m_transcript->setFrameShape(QFrame::NoFrame);
    m_transcript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_transcript->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_transcript->viewport()->setAutoFillBackground(false);
    m_transcript->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    m_transcript->document()->setDocumentMargin(0);
    // Nothing is typed into it: an undo history would only keep every answer a second time.
    m_transcript->document()->setUndoRedoEnabled(false);
    column->addWidget(m_transcript, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_screen = new Keyless<QPushButton>(this);
    m_screen->setFlat(true);
    m_screen->setFont(boldSmall(QFont::DemiBold));
    connect(m_screen, &QPushButton::clicked, this, &GrokBotWidget::toggleScreen);
    row->addWidget(m_screen);
    m_field = new QLineEdit(this);
    m_field->setFont(WidgetFonts::mono());
    m_field->setFrame(false);
    connect(m_field, &QLineEdit::returnPressed, this, &GrokBotWidget::send);
    row->addWidget(m_field, 1);
    m_send = outlined(
        QStringLiteral("Send"), QStringLiteral("paperplane"), theme.primaryColor(), [this] { send(); }, this);
    row->addWidget(m_send);
    column->addLayout(row);

    // What is in view changes with a scroll, a new size or a new layout of the text.
    connect(m_transcript->verticalScrollBar(), &QScrollBar::valueChanged, this, &GrokBotWidget::colourVisible);
    // A document can be laid out again without the scroll bar moving, for instance when a line is
    // added to a short transcript, so the scroll signal alone would miss it.
    connect(m_transcript->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrokBotWidget::colourVisible);
    m_transcript->viewport()->installEventFilter(this);

    restyle();
    syncTranscript();
    refresh();
}

// Only looks at the viewport's resize and never swallows it: the result is the base class's, so
// the text edit still handles its own event.
bool GrokBotWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_transcript->viewport() && event->type() == QEvent::Resize)
        colourVisible();
    return CyberWidget::eventFilter(watched, event);
}

GrokBotWidget::~GrokBotWidget()
{
    // The transcript outlives this part of the widget while its children go: nothing of it may call back.
    m_transcript->viewport()->removeEventFilter(this);
    disconnect(m_transcript->document()->documentLayout(), nullptr, this, nullptr);
    disconnect(m_transcript->verticalScrollBar(), nullptr, this, nullptr);
    // The request ends with the widget: its answer has nowhere to go.
    if (m_post) {
        // Comes before abort(), so that a finished signal sent while aborting cannot call finish()
        // on a widget that is being destroyed.
        disconnect(m_post, nullptr, this, nullptr);
        m_post->abort();
        m_post->deleteLater();
    }
}

// Every Grok widget and the settings form share the switch.
void GrokBotWidget::defaultChanged(const QString& key)
{
    if (key == screenContextKey)
        refresh();
}

// The slot form announces key changes through the drawer.
void GrokBotWidget::contextChanged()
{
    // The same drawer keeps its one connection; connecting again would run readKey() twice for
    // each change. Without a drawer, a changed key is noticed at the next show or the next
    // question.
    DrawerModel* drawer = context().services.drawer;
    if (m_secrets == drawer)
        return;
    disconnect(m_secretsWatch);
    m_secrets = drawer;
    if (drawer)
        m_secretsWatch = connect(drawer, &DrawerModel::quorTermSecretsChanged, this, &GrokBotWidget::readKey);
}

bool GrokBotWidget::shareScreen() const
{
    // Without a defaults store the answer is off, so nothing of the screen goes out.
    return defaults() && defaults()->boolValue(screenContextKey);
}

// Undoes the joining in addBlock(): a record of several lines comes back as several entries. Blank
// lines are left out, so "a", an empty line and "b" give two entries.
QStringList GrokBotWidget::transcriptLines() const
{
    QStringList lines;
    for (QTextBlock block = m_transcript->document()->begin(); block.isValid(); block = block.next())
        for (const QString& line : block.text().split(QChar::LineSeparator))
            if (!line.isEmpty())
                lines << line;
    return lines;
}

// The document only changes at its ends: the hint and the oldest records leave at the front, records and
// the thinking line come and go at the back. What is already laid out stays, so a new line costs its own
// layout whatever the transcript holds, and a selection in it survives the next answer.
void GrokBotWidget::syncTranscript()
{
    // The thinking line has to go first. It is the last block, and records added below would
    // otherwise land after it. It is put back at the end while the exchange is still running.
    if (m_thinkingShown) {
        removeBlock(false);
        m_thinkingShown = false;
    }
    if (m_hintShown && !m_messages.isEmpty()) {
        removeBlock(true);
        m_hintShown = false;
    }
    // Records are numbered by when they were appended, not by their place in the list. With 203
    // appended and 200 kept, the first kept is number 3, so blocks 0 to 2 leave the front and
    // record 202 is read from index 199.
    const qint64 firstKept = m_appended - m_messages.size();
    for (; m_shownFrom < firstKept && m_shownFrom < m_shownTo; ++m_shownFrom)
        removeBlock(true);
    // The loop stops at the last record shown. If records came and were dropped before they were
    // ever shown, both counters jump ahead here, which keeps the index below from going negative.
    m_shownFrom = std::max(m_shownFrom, firstKept);
    m_shownTo = std::max(m_shownTo, m_shownFrom);
    if (m_messages.isEmpty() && !m_hintShown) {
        addBlock(hintText, Tone::faint);
        m_hintShown = true;
    }
    for (; m_shownTo < m_appended; ++m_shownTo) {
        const GrokChat::Record& r = m_messages[qsizetype(m_shownTo - firstKept)];
        addBlock(lineText(r), r.role == QLatin1String("user") ? Tone::question : Tone::answer);
    }
    if (m_busy) {
        addBlock(thinkingText, Tone::faint);
        m_thinkingShown = true;
    }
    colourVisible();
}

// Only the lines in view get their colour, as extra selections drawn over the text: the cost of a new
// theme, a scroll or a new line is a screenful, whatever the transcript holds.
void GrokBotWidget::colourVisible()
{
    const CyberTheme& t = theme();
    const QRect area = m_transcript->viewport()->rect();
    // The blocks under the top left and bottom right corners bound the loop. A block that is only
    // partly in view is coloured whole.
    QTextBlock block = m_transcript->cursorForPosition(area.topLeft()).block();
    const int last = m_transcript->cursorForPosition(area.bottomRight()).block().blockNumber();
    QList<QTextEdit::ExtraSelection> coloured;
    for (; block.isValid() && block.blockNumber() <= last; block = block.next()) {
        QTextEdit::ExtraSelection line;
        line.cursor = QTextCursor(block);
        line.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        // An empty block has no fragment to ask.
        const QTextBlock::iterator first = block.begin();
        switch (first.atEnd() ? int(Tone::answer) : first.fragment().charFormat().intProperty(toneProperty)) {
        case Tone::faint:
            line.format.setForeground(CyberTheme::color(t.fg, 0.5));
            break;
        case Tone::question:
            line.format.setForeground(t.secondaryColor());
            break;
        default:
            line.format.setForeground(t.primaryColor());
            break;
        }
        coloured << line;
    }
    // Replaces the whole earlier set, so lines that scrolled out lose their colour until they are
    // in view again.
    m_transcript->setExtraSelections(coloured);
}

// Appends one block at the end. An empty document already has one block, which is filled instead
// of adding another; otherwise a blank line would stay at the top and removeBlock() would take
// that in place of a record.
void GrokBotWidget::addBlock(const QString& text, int tone)
{
    QTextDocument* document = m_transcript->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (!document->isEmpty())
        cursor.insertBlock();
    QTextBlockFormat block;
    block.setBottomMargin(4);
    cursor.setBlockFormat(block);
    QTextCharFormat chars;
    chars.setFont(WidgetFonts::mono());
    chars.setProperty(toneProperty, tone);
    // Answers are text, never markup; the lines of one record stay one block.
    QString lines = text;
    // insertText() starts a new block at a line feed, while syncTranscript() counts one block per
    // record. Without the replacement, dropping an old answer would remove only its first line.
    lines.replace(u'\n', QChar::LineSeparator);
    cursor.insertText(lines, chars);
}

void GrokBotWidget::removeBlock(bool first)
{
    QTextDocument* document = m_transcript->document();
    QTextCursor cursor(document);
    // A lone block has no separator to remove with it, so only its text goes. The document is then
    // empty, and addBlock() reuses the block.
    if (document->blockCount() <= 1) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        return;
    }
    // One separator has to go along with the text, or an empty block would remain. With blocks A,
    // B and C, removing the first selects A up to the start of B; removing the last selects from
    // the end of C back to the end of B.
    if (first) {
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

// Reading the key at each show also catches changes made while no drawer was there to announce
// them.
void GrokBotWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    readKey();
}

std::optional<QString> GrokBotWidget::storedKey() const
{
    const Keychain* keychain = context().services.keychain;
    return keychain ? keychain->get(keyAccount) : std::nullopt;
}

// Keeps only whether a key exists, not the key itself. An empty stored key counts as none.
void GrokBotWidget::readKey()
{
    const std::optional<QString> key = storedKey();
    m_hasKey = key && !key->isEmpty();
    refresh();
}

QWidget* GrokBotWidget::typingField() const
{
    return m_field;
}

void GrokBotWidget::send()
{
    const QString question = m_field->text().trimmed();
    // The field stays usable during an exchange, so Return can still arrive here; the busy test
    // drops it and leaves the typed text in place.
    if (question.isEmpty() || m_busy)
        return;
    const std::optional<QString> key = storedKey();
    // The key may have gone since the last readKey(). This is checked before the field is cleared,
    // so the question is still there once a key is set.
    if (!key || key->isEmpty()) {
        m_hasKey = false;
        refresh();
        return;
    }
    m_field->clear();

    SessionContext& tab = session();
    // The toast and the record's mark follow the shared flag that comes back, not the switch
    // itself.
    const GrokChat::Outgoing outgoing = outgoingText(question, shareScreen(), tab.terminalContext());
    if (outgoing.shared)
        tab.showToast(GrokChat::sharedToast, GrokChat::sharedToastSeconds);

    // Taken before the question is appended, because the outgoing text is passed on its own; a
    // later copy would send the question twice. The transcript keeps the question as typed,
    // without the screen text.
    const QList<GrokChat::Record> earlier = m_messages;
    m_busy = true;
    append(GrokChat::kept({QStringLiteral("user"), question, outgoing.shared, false}));

    m_post = m_client->send(*key, GrokChat::model(context().widgetConfig), GrokChat::messages(earlier, outgoing.text));
    HttpPost* post = m_post;
    connect(post, &HttpPost::finished, this, [this, post] { finish(post); });
}

void GrokBotWidget::finish(HttpPost* post)
{
    // Fetched while the post still exists. The work runs later on another thread, so it must not
    // depend on the post, which is deleted in the meantime.
    std::function<GrokChat::Record()> line = GrokClient::lineWork(*post);
    post->deleteLater();
    m_post = nullptr;
    // A long answer is parsed and cut off the window's thread; the thinking line stays until then.
    Run::offMain<GrokChat::Record>(
        this, [line = std::move(line)] { return GrokChat::kept(line()); },
        [this](const GrokChat::Record& record) {
            // Cleared before append(), which would otherwise put the thinking line back under the
            // answer and leave Send disabled.
            m_busy = false;
            append(record);
            emit answered();
        });
}

void GrokBotWidget::append(const GrokChat::Record& record)
{
    m_messages.append(record);
    // Never goes down when old records are dropped: the gap between it and the list's size tells
    // syncTranscript() how many have left.
    ++m_appended;
    if (m_messages.size() > GrokChat::transcriptLimit)
        m_messages.remove(0, m_messages.size() - GrokChat::transcriptLimit);
    syncTranscript();
    refresh();
    // The newest line comes into view once the document is laid out.
    QTimer::singleShot(0, this, [this] {
        QScrollBar* bar = m_transcript->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

void GrokBotWidget::toggleScreen()
{
    const bool current = shareScreen();
    // The decision sorts the click into nothing to do, a value to store at once, or a question to
    // the user first.
    const GrokScreenConsent::Decision decision = GrokScreenConsent::decide(current, !current);
    switch (decision.kind) {
    case GrokScreenConsent::Decision::Kind::none:
        break;
    case GrokScreenConsent::Decision::Kind::apply:
        if (defaults())
            defaults()->set(screenContextKey, decision.value);
        break;
    case GrokScreenConsent::Decision::Kind::confirm:
        // A click while the question is pending or open does not queue a second one.
        if (m_askConsent)
            break;
        m_askConsent = true;
        // Asked from the event loop, not from inside the click.
        QTimer::singleShot(0, this, [this] {
            // The question may run its own event loop, in which the widget can be destroyed. After
            // it returns, no member may be touched until this pointer has been checked.
            const QPointer<GrokBotWidget> alive(this);
            const bool agreed = m_ask(this);
            if (!alive)
                return;
            m_askConsent = false;
            if (agreed && defaults())
                defaults()->set(screenContextKey, true);
            refresh();
        });
        break;
    }
    refresh();
}

void GrokBotWidget::themeChanged()
{
    restyle();
    CyberWidget::themeChanged();
}

void GrokBotWidget::restyle()
{
    const CyberTheme& t = theme();
    ChromeStyle::setTextColor(m_keyNotice, t.secondaryColor());
    m_badge->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(outline(t.alertColor(), 2, 6)));
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: transparent; border: 1px solid %2; "
                       "border-radius: 3px; padding: 4px; }")
            .arg(ChromeStyle::css(t.fgColor()), ChromeStyle::css(CyberTheme::color(t.primary, 0.3))));
    m_send->setColor(t.primaryColor());
    // The document itself stays as it is; the lines in view are tinted again from the new theme.
    colourVisible();
    ChromeStyle::styleScrollBar(m_transcript->verticalScrollBar(), CyberTheme::color(t.primary, 0.4));
}

// Derives the controls from the current state and changes none of it, so it can be called after
// any change. Without a key both field and button are disabled; during an exchange only the button
// is, so the next question can be typed already.
void GrokBotWidget::refresh()
{
    const bool share = shareScreen();
    m_keyNotice->setVisible(!m_hasKey);
    m_badge->setVisible(share);

    const QColor screenColor = share ? theme().alertColor() : theme().okColor();
    m_screen->setText(share ? QStringLiteral("Screen: ON") : QStringLiteral("Screen: OFF"));
    m_screen->setToolTip(share ? screenOnHelp : screenOffHelp);
    m_screen->setStyleSheet(QStringLiteral("QPushButton { %1 }").arg(outline(screenColor, 3, 6)));

    m_field->setPlaceholderText(m_hasKey ? QStringLiteral("Ask Grok\u2026")
                                         : QStringLiteral("Set API key in \u2699 first"));
    m_field->setEnabled(m_hasKey);
    m_send->setEnabled(m_hasKey && !m_busy);
}

WidgetKindRow GrokBotWidget::kindRow()
{
    return widgetKindRow<GrokBotWidget>({.id = "grok",
                                         .title = "GROK BOT",
                                         .category = WidgetCategory::useful,
                                         .symbol = "bubble.left.and.text.bubble.right",
                                         .blurb = "Chat with Grok (xAI key in keyring)"},
                                        ChatWidgetRules::grok());
}
