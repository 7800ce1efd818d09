/*
 * Builds the editor window and ties its three panes to one ThemeEditor. The form edits the
 * editor's draft, and the editor's signals bring the draft to the preview and the messages to the
 * status line. The constructor needs its order: the action environment first, then the editor that
 * uses it, then the widgets that use the editor, and start() once the signals are connected.
 * Tearing down goes the other way, widgets before editor.
 */
#include "ui/theme/ThemeEditorWindow.h"

#include "core/theme/Favorites.h"
#include "core/theme/ThemeEditor.h"
#include "core/theme/ThemeStore.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/theme/ThemeActionContext.h"
#include "ui/theme/ThemeEditorForm.h"
#include "ui/theme/ThemePreview.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

ThemeEditorWindow::ThemeEditorWindow(ThemeStore& themes, ThemeLibrary& library, Favorites& favs,
                                     const ThemeActions::Env* env, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    // A caller's env is used as it is and m_context stays null. Otherwise the window owns the
    // context that env then points into; m_context is declared before m_editor, so it is destroyed
    // after it.
    if (!env) {
        m_context = std::make_unique<ThemeActionContext>(this, library, &themes);
        env = &m_context->env();
    }
    m_editor = std::make_unique<ThemeEditor>(themes, *env);
    setWindowTitle(title);
    setObjectName(identifier);
    setPalette(ChromeStyle::darkPalette());
    setAutoFillBackground(true);
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    // Closes as the settings and help windows do.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        // Window scope lets the keys work whichever field or row inside the window has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);

    m_form = new ThemeEditorForm(*m_editor, env->library, favs);
    // The list of themes, the form and the preview side by side: under the forty-row list the form
    // was out of sight even in a maximised window.
    m_listScroller = new QScrollArea(m_splitter);
    m_listScroller->setObjectName(QStringLiteral("themeList"));
    auto* listPane = new QWidget;
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(14, 14, 8, 14);
    // The form creates the themes section and hands it over here, so the list scrolls in its own
    // pane apart from the form's fields.
    listColumn->addWidget(m_form->takeThemesSection());
    m_listScroller->setWidget(listPane);
    m_listScroller->setWidgetResizable(true);
    m_listScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listScroller->setMinimumWidth(listMinimumWidth);
    // A save or a reload builds the rows anew; the list stays where the user had scrolled it.
    QScrollBar* listBar = m_listScroller->verticalScrollBar();
    // Remembers only the user's own scrolling. Emptying the list shrinks the range to 0 and the
    // bar reports value 0; the maximum() test keeps that from wiping the remembered position.
    connect(listBar, &QScrollBar::valueChanged, this, [this, listBar](int value) {
        if (!m_restoringList && listBar->maximum() > 0)
            m_listScroll = value;
    });
    connect(listBar, &QScrollBar::rangeChanged, this, [this, listBar](int, int max) {
        if (max <= 0)
            return;
        // The flag keeps a clamped value from replacing the wanted one. With 300 remembered and a
        // range that has grown only to 200, the bar goes to 200 but m_listScroll stays 300, so a
        // later range of 500 brings it back to 300.
        m_restoringList = true;
        listBar->setValue(std::min(m_listScroll, max));
        m_restoringList = false;
    });
    m_scroller = new QScrollArea(m_splitter);
    m_scroller->setWidget(m_form);
    m_scroller->setWidgetResizable(true);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroller->setMinimumWidth(380);

    auto* right = new QWidget(m_splitter);
    right->setMinimumWidth(420);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    m_preview = new ThemePreview(m_editor->draft(), right);
    column->addWidget(m_preview);
    m_status = new QLabel(right);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setFont(ChromeStyle::mono(11));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Caps the label at four lines of its own font, so a long wrapped message cannot take over the
    // pane.
    m_status->setMaximumHeight(QFontMetrics(m_status->font()).lineSpacing() * statusLines);
    column->addWidget(m_status);
    column->addStretch(1);

    // The order of these calls fixes the pane indexes that the stretch factors and sizes below go
    // by.
    m_splitter->addWidget(m_listScroller);
    m_splitter->addWidget(m_scroller);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    // At the default width of 1240 this gives 300, 420 and 520 pixels; when the window grows, the
    // extra width goes to the preview, the only pane with a stretch factor.
    m_splitter->setSizes({listMinimumWidth, 420, defaultSize.width() - listMinimumWidth - 420});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_editor.get(), &ThemeEditor::draftChanged, this, &ThemeEditorWindow::showDraft);
    connect(m_editor.get(), &ThemeEditor::statusChanged, this, &ThemeEditorWindow::showStatus);
    // The status colours belong to the current theme.
    connect(&themes, &ThemeStore::themeIDChanged, this, &ThemeEditorWindow::showStatus);
    connect(&themes, &ThemeStore::revisionChanged, this, &ThemeEditorWindow::showStatus);
    m_editor->start();
    // Both are called directly too, so the first view does not depend on which signals start()
    // sends.
    showDraft();
    showStatus();
}

// Members are destroyed before the QWidget base deletes its child widgets, so leaving the splitter
// to the base would let the form outlive m_editor.
ThemeEditorWindow::~ThemeEditorWindow()
{
    // The form and its rows call into the editor until they are gone.
    delete m_splitter;
}

void ThemeEditorWindow::showDraft()
{
    m_preview->setTheme(m_editor->draft());
}

void ThemeEditorWindow::showStatus()
{
    const CyberTheme current = m_editor->themes().theme();
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, m_editor->statusIsError() ? current.alertColor() : current.okColor());
    m_status->setPalette(palette);
    m_status->setText(m_editor->status());
}
