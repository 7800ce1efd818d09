/*
 * Shows one IRC session and passes the user's input on to it. The constructor builds the widgets
 * and ends in set(), which is called again for a new theme, settings or session. From then on the
 * session's changed signal leads to refresh(), which brings labels, input, chips and transcript up
 * to date. Members such as m_chipTexts and m_elided record what was last drawn, and emptying them
 * forces the next pass to draw again. Typing and button presses go to the session, except CONNECT,
 * which only emits a signal.
 */
#include "ui/chat/IrcSessionPane.h"

#include "core/base/OutsideText.h"
#include "core/chat/IrcSession.h"
#include "ui/chat/IrcTranscriptView.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/PlainToolTip.h"
#include "ui/kit/WidgetFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Shared base for SEND, the session controls and the channel chips. It sets no font or colour:
// restyle() and syncChips() do, since both depend on theme and scale.
QPushButton* plainButton(const QString& text, QWidget* parent)
{
    auto* button = new Keyless<QPushButton>(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Replaces the button's whole style sheet, so restyle() can call it for each new theme without old
// rules piling up.
void setButtonColor(QPushButton* button, const QColor& color)
{
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                         "padding: 0px; }")
                              .arg(ChromeStyle::css(color)));
}

} // namespace

// Builds the widgets and signal links first and calls set() last, because set() reads the title's
// font, clears the transcript and fills the labels. Theme, scale, settings and session are stored
// there, so the first showing and later updates take one path.
IrcSessionPane::IrcSessionPane(const CyberTheme& theme, double scale, const IrcConfig& cfg,
                               std::shared_ptr<IrcSession> session, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_title = new QLabel(QStringLiteral("IRC"), this);
    // A QLabel left to its default guesses the format and would render text that looks like HTML,
    // so this and the labels below are fixed to plain text.
    m_title->setTextFormat(Qt::PlainText);
    m_tls = new QLabel(this);
    m_tls->setTextFormat(Qt::PlainText);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    // The ignored width keeps a long status from widening the pane: the label takes the room the
    // row leaves, and elide() cuts the text to it.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(m_title);
    header->addWidget(m_tls);
    header->addWidget(m_status, 1);
    column->addLayout(header);

    m_identity = new QLabel(this);
    m_identity->setTextFormat(Qt::PlainText);
    m_identity->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_identity);

    m_chipScroll = new Keyless<QScrollArea>(this);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: "
                                               "transparent; }"));
    m_chipRow = new QWidget(m_chipScroll);
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(6);
    // The stretch stays the last item, so the chips gather on the left; syncChips() inserts in
    // front of it.
    m_chipLayout->addStretch(1);
    m_chipScroll->setWidget(m_chipRow);
    column->addWidget(m_chipScroll);

    m_transcript = new IrcTranscriptView(this);
    column->addWidget(m_transcript, 1);
    m_transcriptTimer.setSingleShot(true);
    connect(&m_transcriptTimer, &QTimer::timeout, this, &IrcSessionPane::syncTranscript);

    m_inputBox = new QWidget(this);
    // The #ircInputBox selector in restyle() matches this name, which keeps the border off the
    // line edit and button inside.
    m_inputBox->setObjectName(QStringLiteral("ircInputBox"));
    m_inputBox->setAttribute(Qt::WA_StyledBackground);
    auto* input = new QHBoxLayout(m_inputBox);
    input->setContentsMargins(4, 4, 4, 4);
    input->setSpacing(6);
    m_input = new QLineEdit(m_inputBox);
    m_input->setFrame(false);
    m_send = plainButton(QStringLiteral("SEND"), m_inputBox);
    input->addWidget(m_input, 1);
    input->addWidget(m_send);
    column->addWidget(m_inputBox);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    m_connect = plainButton(QStringLiteral("CONNECT"), this);
    m_detach = plainButton(QStringLiteral("DETACH"), this);
    m_disconnect = plainButton(QStringLiteral("DISCONNECT"), this);
    m_note = new QLabel(this);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls->addWidget(m_connect);
    controls->addWidget(m_detach);
    controls->addWidget(m_disconnect);
    controls->addWidget(m_note, 1);
    column->addLayout(controls);
    // The note moves under the buttons when they leave it too little room, so the host reads whole.
    m_noteBelow = new QLabel(this);
    m_noteBelow->setTextFormat(Qt::PlainText);
    m_noteBelow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_noteBelow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_noteBelow->hide();
    column->addWidget(m_noteBelow);

    // textEdited fires for typing but not for setText(), so a draft that refresh() puts in the
    // field is not written back to the session.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_session)
            m_session->setDraft(text);
    });
    connect(m_input, &QLineEdit::returnPressed, this, &IrcSessionPane::send);
    connect(m_send, &QPushButton::clicked, this, &IrcSessionPane::send);
    connect(m_connect, &QPushButton::clicked, this, &IrcSessionPane::connectRequested);
    connect(m_detach, &QPushButton::clicked, this, [this] {
        if (m_session)
            m_session->detach();
    });
    connect(m_disconnect, &QPushButton::clicked, this, [this] {
        if (m_session)
            m_session->disconnect();
    });

    set(theme, scale, cfg, std::move(session));
}

IrcSessionPane::~IrcSessionPane()
{
    // The session is shared and may outlive the pane. Cutting the link first keeps a late change
    // from calling refresh() while the members are torn down.
    disconnect(m_watch);
}

void IrcSessionPane::set(const CyberTheme& theme, double scale, const IrcConfig& cfg,
                         std::shared_ptr<IrcSession> session)
{
    // Worked out before the members are overwritten, since it compares the incoming theme and
    // scale with the stored ones.
    const bool restyled = !(theme == m_theme) || scale != m_scale || m_title->font().pointSizeF() <= 0;
    m_theme = theme;
    m_scale = scale;
    m_cfg = cfg;
    if (session != m_session) {
        // The old session may live on elsewhere, and its changes must no longer reach refresh().
        // Its rows go too, and emptying m_chipTexts makes syncChips() compare afresh for the new
        // session.
        disconnect(m_watch);
        m_session = std::move(session);
        m_transcript->clear();
        m_chipTexts.clear();
        if (m_session)
            m_watch = connect(m_session.get(), &IrcSession::changed, this, &IrcSessionPane::refresh);
    }
    // The first call has no chips yet, so it gets its look even if the theme equals the default
    // one. This comes before refresh(), which measures texts in the fonts set here.
    if (restyled || m_chips.isEmpty())
        restyle();
    // Asked of the keyring once per evaluation, not on every transcript row.
    const Keychain* keychain = m_session ? m_session->keychain() : nullptr;
    // Without a keychain or a stored password the general note is shown. elide(), reached through
    // refresh(), decides where it goes.
    m_noteFull = keychain && IrcConfig::hasPassword(*keychain, m_cfg)
                     ? QStringLiteral("pass saved for ") + m_cfg.host
                     : QStringLiteral("pass in keyring · no DCC/scripts");
    refresh();
}

QFont IrcSessionPane::font(double points, QFont::Weight weight) const
{
    QFont f = WidgetFonts::mono();
    // At scale 1.5 a 10 point font becomes 15 points.
    f.setPointSizeF(points * m_scale);
    f.setWeight(weight);
    return f;
}

// The transcript gets this wrapped in a callback and asks it while painting, so the answer follows
// the theme of that moment. The return after the switch covers a value that matches no listed
// kind.
QColor IrcSessionPane::color(IrcTranscriptRow::Kind kind) const
{
    switch (kind) {
    case IrcTranscriptRow::Kind::system:
        return CyberTheme::color(m_theme.ok, 0.85);
    case IrcTranscriptRow::Kind::privmsg:
        return m_theme.fgColor();
    case IrcTranscriptRow::Kind::notice:
        return m_theme.secondaryColor();
    case IrcTranscriptRow::Kind::raw:
        return CyberTheme::color(m_theme.fg, 0.55);
    }
    return m_theme.fgColor();
}

// Uses m_theme and m_scale, so set() stores both first. Chips and cut texts are not redone here:
// only the records that syncChips() and elide() compare against are cleared, so a refresh() has to
// follow.
void IrcSessionPane::restyle()
{
    m_title->setFont(font(10, QFont::Bold));
    ChromeStyle::setTextColor(m_title, m_theme.secondaryColor());
    m_tls->setFont(font(9, QFont::Bold));
    m_status->setFont(font(9));
    ChromeStyle::setTextColor(m_status, CyberTheme::color(m_theme.fg, 0.7));
    m_identity->setFont(font(11, QFont::DemiBold));
    ChromeStyle::setTextColor(m_identity, m_theme.primaryColor());
    m_transcript->setFont(font(10));
    m_transcript->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    ChromeStyle::styleScrollBar(m_transcript->verticalScrollBar(), CyberTheme::color(m_theme.fg, 0.3));
    m_inputBox->setStyleSheet(QStringLiteral("#ircInputBox { border: 1px solid %1; border-radius: 4px; }")
                                  .arg(ChromeStyle::css(CyberTheme::color(m_theme.secondary, 0.6))));
    m_input->setFont(font(11));
    m_input->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(ChromeStyle::css(m_theme.fgColor())));
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::PlaceholderText, CyberTheme::color(m_theme.fg, 0.4));
    m_input->setPalette(palette);
    m_send->setFont(font(10, QFont::Bold));
    setButtonColor(m_send, m_theme.okColor());
    m_connect->setFont(font(10, QFont::Bold));
    setButtonColor(m_connect, m_theme.okColor());
    m_detach->setFont(font(10, QFont::Bold));
    setButtonColor(m_detach, m_theme.secondaryColor());
    m_disconnect->setFont(font(10, QFont::Bold));
    setButtonColor(m_disconnect, m_theme.alertColor());
    for (QLabel* note : {m_note, m_noteBelow}) {
        note->setFont(font(8));
        ChromeStyle::setTextColor(note, CyberTheme::color(m_theme.fg, 0.4));
    }
    m_chipTexts.clear(); // rebuilt in the new look
    // The rows stay as laid out: only their colours are the theme's.
    m_transcript->recolour([this](IrcTranscriptRow::Kind kind) { return color(kind); });
    for (QString& text : m_elided)
        text = QString(); // cut again in the new fonts
}

// Runs after each set() and each change of the session, so the costly parts guard themselves:
// elide() and syncChips() skip what has not changed, and the transcript waits for a timer. Without
// a session only the TLS mark and the cut texts are handled.
void IrcSessionPane::refresh()
{
    // Tells what the settings ask for; the live connection is not consulted.
    m_tls->setText(m_cfg.tls ? QStringLiteral("TLS") : QStringLiteral("PLAIN"));
    ChromeStyle::setTextColor(m_tls, m_cfg.tls ? m_theme.okColor() : m_theme.alertColor());
    if (!m_session) {
        elide();
        return;
    }
    m_statusFull = m_session->statusText();
    m_identityFull = m_session->liveNick() + QStringLiteral(" @ ") + m_cfg.host + u':' + QString::number(m_cfg.port);
    elide();
    // setText() moves the cursor to the end, so writing back an equal draft would disturb someone
    // typing in the middle of the line.
    if (m_input->text() != m_session->draft())
        m_input->setText(m_session->draft());
    m_input->setPlaceholderText(QStringLiteral("message ") + m_session->activeChannel());
    syncChips();
    scheduleTranscript();
}

void IrcSessionPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QString& text : m_elided)
        text = QString(); // cut again for the new width
    elide();
}

// m_elided has one slot each for status, identity and note, in that order, holding the full text
// last handled.
void IrcSessionPane::elide()
{
    int i = 0;
    for (const auto& [label, text] : {std::pair{m_status, &m_statusFull}, std::pair{m_identity, &m_identityFull}}) {
        // Every transcript row reaches here; the labels are cut only when their text changed.
        QString& done = m_elided[i++];
        // An empty text is applied each time: it also equals a slot that was just emptied, so a
        // match would not prove that the label is blank.
        if (done == *text && !text->isEmpty())
            continue;
        done = *text;
        label->setText(label->fontMetrics().elidedText(*text, Qt::ElideRight, std::max(0, label->width())));
        label->setToolTip(plainToolTip(*text));
    }
    QString& done = m_elided[i];
    if (done == m_noteFull && !m_noteFull.isEmpty())
        return;
    done = m_noteFull;
    // A note 180 px wide with 120 px left beside the buttons goes below. The emptied label still
    // takes the leftover width, as its size policy ignores its text, so the next resize can
    // measure again.
    const bool beside = m_note->fontMetrics().horizontalAdvance(m_noteFull) <= m_note->width();
    m_note->setText(beside ? m_noteFull : QString());
    m_note->setToolTip(beside ? plainToolTip(m_noteFull) : QString());
    // Under the buttons it breaks between words; only a word too long for the whole width is cut.
    QStringList lines;
    if (!beside) {
        const QFontMetrics metrics = m_noteBelow->fontMetrics();
        // The pane's width stands in for the label's, which may be hidden and not laid out yet;
        // the column has no side margins.
        const int room = std::max(1, width());
        for (const QString& word : m_noteFull.split(u' ', Qt::SkipEmptyParts)) {
            const QString fitted = metrics.elidedText(word, Qt::ElideRight, room);
            // With 100 px of room and a 5 px space, words of 40, 30 and 50 px give a line of 75 px
            // and one of 50 px, since 75 + 5 + 50 is too wide.
            if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + u' ' + fitted) <= room)
                lines.last() += u' ' + fitted;
            else
                lines << fitted;
        }
    }
    m_noteBelow->setText(lines.join(u'\n'));
    m_noteBelow->setToolTip(beside ? QString() : plainToolTip(m_noteFull));
    m_noteBelow->setVisible(!beside);
}

// Needs a session; refresh() returns before this call when there is none.
void IrcSessionPane::syncChips()
{
    // Joined channels the settings no longer name lose their chip: the server keeps the session in them,
    // but the user took them out.
    QStringList texts;
    for (const QString& channel : m_session->joined())
        if (m_cfg.channels.contains(channel, Qt::CaseInsensitive))
            texts << channel;
    // While no configured channel is joined, the configured names are shown instead.
    if (texts.isEmpty())
        texts = m_cfg.channels;
    m_chipScroll->setVisible(!texts.isEmpty());
    // Both sides are compared in lower case, so an active "#Qt" still marks the chip "#qt".
    const QString selected = m_session->activeChannel().toLower();
    if (texts == m_chipTexts && selected == m_chipSelected)
        return;
    m_chipTexts = texts;
    m_chipSelected = selected;
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const QString& text : texts) {
        // Only the button's face uses the converted text. The click handler, m_chipTexts and
        // chip() keep the channel name as it came.
        QPushButton* chip = plainButton(OutsideText::forButton(text), m_chipRow);
        chip->setFont(font(10, QFont::Bold));
        const bool on = text.toLower() == selected;
        const QColor outline = CyberTheme::color(m_theme.primary, 0.7);
        chip->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                           "border-radius: 3px; padding: 2px 6px; }")
                                .arg(ChromeStyle::css(on ? m_theme.bgColor() : m_theme.primaryColor()),
                                     on ? ChromeStyle::css(m_theme.primaryColor()) : QStringLiteral("transparent"),
                                     ChromeStyle::css(outline)));
        chip->setProperty("selected", on);
        connect(chip, &QPushButton::clicked, this, [this, text] {
            if (m_session)
                m_session->selectChannel(text);
        });
        // The last index belongs to the stretch: the first chip goes in at 0, the next at 1, so
        // the order of the names is kept.
        m_chipLayout->insertWidget(m_chipLayout->count() - 1, chip);
        m_chips << chip;
    }
    // The row is as tall as a chip once its style sheet applies.
    int height = 0;
    for (QPushButton* chip : std::as_const(m_chips)) {
        chip->ensurePolished();
        height = std::max(height, chip->sizeHint().height());
    }
    m_chipScroll->setFixedHeight(height);
}

// A running timer needs no second start, because syncTranscript() reads the rows when it fires and
// so picks up what came in meanwhile.
void IrcSessionPane::scheduleTranscript()
{
    constexpr int frameMs = 16;
    if (m_transcriptTimer.isActive())
        return;
    // A sync 5 ms ago gives a wait of 11 ms; one 40 ms ago, or none yet, gives 0, which runs on
    // the next pass of the event loop.
    const qint64 since = m_transcriptSynced.isValid() ? m_transcriptSynced.elapsed() : frameMs;
    m_transcriptTimer.start(int(std::clamp<qint64>(frameMs - since, 0, frameMs)));
}

void IrcSessionPane::syncTranscript()
{
    m_transcriptTimer.stop();
    // Started before the work, so the frame is counted from the start of one sync to the start of
    // the next.
    m_transcriptSynced.start();
    if (m_session)
        m_transcript->sync(m_session->rows(), [this](IrcTranscriptRow::Kind kind) { return color(kind); });
}

// Sends the session's draft, which typing keeps equal to the field. The field is not cleared here:
// refresh() shows the draft the session holds after its next change.
void IrcSessionPane::send()
{
    if (m_session)
        m_session->sendPrivmsg(m_session->draft());
}

QString IrcSessionPane::statusText() const
{
    return m_statusFull;
}

QString IrcSessionPane::identityText() const
{
    return m_identityFull;
}

// isHidden() tells whether the row itself was hidden, so the answer holds even while the whole
// pane is not on screen.
QStringList IrcSessionPane::chipTexts() const
{
    return m_chipScroll->isHidden() ? QStringList() : m_chipTexts;
}

// m_chipTexts and m_chips run in parallel once syncChips() is done. Between a clearing of the
// texts and the next rebuild, no name is found and the result is null.
QPushButton* IrcSessionPane::chip(const QString& text) const
{
    const qsizetype index = m_chipTexts.indexOf(text);
    return index >= 0 && index < m_chips.size() ? m_chips[index] : nullptr;
}

QString IrcSessionPane::passwordNote() const
{
    return m_noteFull;
}
