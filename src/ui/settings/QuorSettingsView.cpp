/*
 * Builds the scrolling settings form: each section sits in its own painted box, and the logging
 * and theme sections are put together here from plain widgets. Controls do not update the form
 * directly. They act on the services, whose change signals lead back to applyTheme(),
 * refreshLogging() or refreshThemes(), and these read the current state again. applyTheme() is the
 * widest of the three: it copies the store's theme into m_theme, hands it to the sections and then
 * runs the other two, which take their colours from m_theme.
 */
#include "ui/settings/QuorSettingsView.h"

#include "core/app/SettingsText.h"
#include "core/app/UpdaterCenter.h"
#include "core/term/RenderSettings.h"
#include "core/term/SessionLog.h"
#include "core/term/ShellSetup.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/PlainToolTip.h"
#include "ui/render/RenderSettingsSection.h"
#include "ui/sessionlog/SessionLogController.h"
#include "ui/settings/GrokPrivacySettingsSection.h"
#include "ui/settings/HazardSettingsSection.h"
#include "ui/settings/JackInSettingsSection.h"
#include "ui/settings/PerformanceModsSection.h"
#include "ui/settings/SSHShareSettingsSection.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/TabsSettingsSection.h"
#include "ui/settings/UpdateSettingsSection.h"
#include "ui/theme/PromptStylesSettingsSection.h"
#include "ui/theme/ThemeActionContext.h"
#include "ui/theme/ThemeEditorList.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A path shown whole when it fits, else with its middle left out (the two ends say the most); the whole
// path is in the tooltip. Selectable, so the shown text can be copied.
class PathLabel : public QLabel {
public:
    explicit PathLabel(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // With an ignored width the label takes whatever space the row leaves, so a long path is
        // shortened and does not widen the form.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setPath(const QString& path)
    {
        m_path = path;
        setToolTip(plainToolTip(path));
        // A new path needs fitting at once, since setting it does not have to cause a resize.
        fit();
    }
    const QString& path() const { return m_path; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        // Shortens the full path each time, not the text now shown, so widening the label brings
        // the left-out middle back. The width is kept at 1 or more for a label that has no size
        // yet.
        const QString shown = fontMetrics().elidedText(m_path, Qt::ElideMiddle, std::max(1, width()));
        // Setting a label's text can cause a new layout, so unchanged text is not set again during
        // a resize.
        if (text() != shown)
            setText(shown);
    }

    QString m_path;
};

// One section's rounded box. Painted rather than styled: a style sheet on the form would take the
// dark palette away from every label inside it.
class GroupBox : public QWidget {
public:
    explicit GroupBox(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("settingsGroup")); }
    void setColors(const QColor& fill, const QColor& line)
    {
        m_fill = fill;
        m_line = line;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_line, 1));
        p.setBrush(m_fill);
        // A pen 1 wide is centred on its path, so the half-unit inset keeps the border inside the
        // widget: in a box 100 wide the left line is centred on 0.5 and covers 0 to 1, the right
        // one covers 99 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor m_fill;
    QColor m_line;
};

GroupBox* group(QWidget* content, QWidget* parent)
{
    auto* frame = new GroupBox(parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 10, 12, 12);
    // Takes the section away from the form it was made on. The box is then what sits directly on
    // the form, and applyTheme() looks for the boxes there.
    content->setParent(frame);
    layout->addWidget(content);
    return frame;
}

// The button starts without a valid colour. refreshLogging() and refreshThemes() set it, so a
// button added here must be added to one of them as well.
OutlineButton* button(const QString& title, std::function<void()> action, QWidget* parent)
{
    auto* b = new OutlineButton(title, QString(), QColor(), std::move(action), parent);
    b->setFont(ChromeStyle::mono(11));
    return b;
}

} // namespace

QuorSettingsView::Services QuorSettingsView::services(Defaults& defaults, ThemeStore& themes, RenderSettings& render,
                                                      SessionLog& log, UpdaterCenter& updater, ThemeLibrary& library,
                                                      Favorites& favs, ShellSetup& shell)
{
    // The order has to follow the order in which Services declares its members. Members not listed
    // here, such as the optional hooks, keep their defaults.
    return {themes, defaults, log, library, favs, updater, render, shell};
}

QuorSettingsView::QuorSettingsView(const Services& services, QWidget* parent)
    : QScrollArea(parent), m_services(services), m_theme(services.themes.theme())
{
    setObjectName(QStringLiteral("settings"));
    // Before any section is made: rows work out their text colours from the palette they start with.
    setPalette(ChromeStyle::darkPalette());
    // Opens at its side; the window around it may be resized, and the form scrolls.
    setMinimumSize(0, 0);
    resize(side, side);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The form is resized to the viewport's width, so content has to shrink or wrap; what is still
    // too wide cannot be reached by scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("settingsForm"));
    form->setFont(ChromeStyle::mono(SettingsForm::formPoints));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    Defaults& defaults = services.defaults;
    m_updates = new UpdateSettingsSection(m_theme, services.updater, form);
    m_appearance = new JackInSettingsSection(m_theme, defaults, form);
    // An injected callback and injected machine names win over the program's own. The fallback
    // lambda captures the shell and the catalog's address, not the services argument, which need
    // not outlive this constructor.
    m_hazard = new HazardSettingsSection(
        m_theme, defaults,
        services.hazardChanged
            ? services.hazardChanged
            : [&shell = services.shell, catalog = &services.library.catalog()] { shell.hazardChanged(*catalog); },
        services.machineNames
            ? HazardSettingsSection::Names{services.machineNames->first, services.machineNames->second}
            : HazardSettingsSection::machineNames(),
        form);
    m_ssh = new SSHShareSettingsSection(m_theme, defaults, form);
    m_grok = new GrokPrivacySettingsSection(m_theme, defaults, services.askConsent, form);
    m_rendering = new RenderSettingsSection(m_theme, services.render, form);
    m_promptStyles =
        new PromptStylesSettingsSection(m_theme, services.favs, services.library.catalog(), services.shell, form);
    m_tabs = new TabsSettingsSection(m_theme, defaults, form);
    m_performance = new PerformanceModsSection(m_theme, defaults, form);
    // This list sets the order on screen, which differs from the order of construction above. The
    // two build calls also fill m_headers, m_notes and the button members that the refresh methods
    // use, so they must run before applyTheme().
    m_sections = {m_updates, buildLogging(form), buildThemes(form), m_appearance, m_hazard,     m_ssh,
                  m_grok,    m_rendering,        m_promptStyles,    m_tabs,       m_performance};
    // Each section was made with the form as its parent, and group() moves it into its box.
    for (QWidget* section : m_sections)
        column->addWidget(group(section, form));
    form->setAutoFillBackground(true);
    column->addStretch(1);
    setWidget(form);

    // A different theme id and a new revision of the store or the library all take the full path,
    // since each may change the colours of every section. A favorite leaves the colours alone, so
    // it only refreshes the theme part.
    connect(&services.themes, &ThemeStore::themeIDChanged, this, &QuorSettingsView::applyTheme);
    connect(&services.themes, &ThemeStore::revisionChanged, this, &QuorSettingsView::applyTheme);
    connect(&services.library, &ThemeLibrary::revisionChanged, this, &QuorSettingsView::applyTheme);
    connect(&services.favs, &Favorites::revisionChanged, this, &QuorSettingsView::refreshThemes);
    connect(&services.log, &SessionLog::changed, this, &QuorSettingsView::refreshLogging);
    // The folder key is watched apart from the log's own signal, so a folder stored or removed
    // directly in the settings also shows up here.
    connect(&defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == SessionLog::folderKey)
            refreshLogging();
    });
    // Gives the form its first colours, texts and button states. Until this call the logging
    // button has no title and the current theme label is empty.
    applyTheme();
}

QuorSettingsView::~QuorSettingsView() = default;

QWidget* QuorSettingsView::buildLogging(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("logging"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    m_headers << SettingsForm::header(QStringLiteral("LOGGING"), section);
    column->addWidget(m_headers.last());

    auto* row = new QHBoxLayout();
    m_folderCaption = new QLabel(QStringLiteral("Log folder"), section);
    auto* folder = new PathLabel(section);
    folder->setFont(ChromeStyle::mono(11));
    // m_folder has to hold a PathLabel, because logFolderText() and refreshLogging() cast it back
    // without a check.
    m_folder = folder;
    row->addWidget(m_folderCaption, 0, Qt::AlignTop);
    row->addWidget(m_folder, 1);
    column->addLayout(row);

    auto* buttons = new QHBoxLayout();
    SessionLog& log = m_services.log;
    m_choose = button(
        QStringLiteral("Choose\u2026"),
        [this] {
            // The hook, when given, replaces the built-in chooser. window() is asked at the time
            // of the click, so the dialog belongs to the window the view is in by then.
            if (m_services.chooseLogFolder)
                m_services.chooseLogFolder(window());
            else
                SessionLogController::chooseFolder(m_services.log, window());
        },
        section);
    m_useDefault = button(
        SettingsText::useDefaultFolder,
        [this] {
            // The key is removed before the log is told, so a log that reads its folder again no
            // longer finds the custom one.
            m_services.defaults.remove(SessionLog::folderKey);
            m_services.log.folderChanged();
        },
        section);
    // The lambda captures the log object that the local reference is bound to, so it stays valid
    // after this method returns, for as long as the log exists.
    m_openFolder = button(
        QStringLiteral("Open in File Manager"), [&log] { log.openFolder(); }, section);
    for (OutlineButton* b : {m_choose, m_useDefault, m_openFolder})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_notes << SettingsForm::note(SettingsText::logFilesNote, section);
    column->addWidget(m_notes.last());

    // One button both starts and stops. The log's state is read at the click, not remembered from
    // the last refresh, and the title is left to refreshLogging().
    m_logging = button(
        QString(), [&log] { log.enabled() ? log.stop() : log.start(); }, section);
    column->addWidget(m_logging, 0, Qt::AlignLeft);
    return section;
}

QWidget* QuorSettingsView::buildThemes(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("themes"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    m_headers << SettingsForm::header(QStringLiteral("THEMES"), section);
    column->addWidget(m_headers.last());

    auto* row = new QHBoxLayout();
    m_themeCaption = new QLabel(QStringLiteral("Current theme"), section);
    m_currentTheme = new QLabel(section);
    m_currentTheme->setTextFormat(Qt::PlainText);
    row->addWidget(m_themeCaption);
    row->addWidget(m_currentTheme, 1);
    column->addLayout(row);

    auto* buttons = new QHBoxLayout();
    // The theme id is read at the click, so the button acts on the theme that is current then and
    // not on the one set when the form was built.
    m_restore = button(
        QStringLiteral("Restore Default Theme\u2026"),
        [this] { ThemeActions::confirmRestore(actions(), m_services.themes.theme().id); }, section);
    m_restoreAll = button(
        QStringLiteral("Restore All Built-in Themes\u2026"), [this] { ThemeActions::confirmRestoreAll(actions()); },
        section);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_restoreAll);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // Choosing a theme only sets the id in the store. The view takes on the new theme when the
    // store's signal arrives, just as it does for a change made elsewhere.
    m_themeList = new ThemeEditorList([this](const QString& id) { m_services.themes.setThemeID(id); }, m_services.favs,
                                      m_services.library.catalog(), section);
    column->addWidget(m_themeList);
    m_modified = SettingsForm::note(QString(), section);
    m_notes << m_modified;
    column->addWidget(m_modified);
    return section;
}

// Returns the injected actions if there are any, else a context made on first use and then kept.
// Waiting matters because window() gives the surrounding window only once the view has been placed
// in it; during construction it could still be the view itself. The reference returned points into
// an object the view holds on to, so callers must not keep it longer than the view.
const ThemeActions::Env& QuorSettingsView::actions()
{
    if (m_services.themeActions)
        return *m_services.themeActions;
    if (!m_actionContext)
        m_actionContext = std::make_unique<ThemeActionContext>(window(), m_services.library, &m_services.themes);
    return m_actionContext->env();
}

void QuorSettingsView::applyTheme()
{
    m_theme = m_services.themes.theme();
    // Starts from the palette the form already has, so the dark text colours set in the
    // constructor stay and only the two roles below change.
    QPalette backdrop = widget()->palette();
    backdrop.setColor(QPalette::Window, m_theme.bgColor());
    // The ring of the control the keyboard is on.
    backdrop.setColor(QPalette::Highlight, CyberTheme::color(m_theme.primary, 0.5));
    widget()->setPalette(backdrop);
    // The search stops at the form's direct children, which are the section boxes; widgets inside
    // the sections are left out.
    for (GroupBox* box : widget()->findChildren<GroupBox*>(Qt::FindDirectChildrenOnly))
        box->setColors(m_theme.panelColor(), m_theme.lineColor());
    m_updates->setTheme(m_theme);
    m_appearance->setTheme(m_theme);
    m_hazard->setTheme(m_theme);
    m_ssh->setTheme(m_theme);
    m_grok->setTheme(m_theme);
    m_rendering->setTheme(m_theme);
    m_promptStyles->setTheme(m_theme);
    m_tabs->setTheme(m_theme);
    m_performance->setTheme(m_theme);
    for (QLabel* header : m_headers)
        SettingsForm::tint(header, m_theme.primaryColor());
    for (QLabel* note : m_notes)
        SettingsForm::tint(note, m_theme.mutedColor());
    // Both come after m_theme is replaced, since they colour their buttons and labels from it.
    refreshLogging();
    refreshThemes();
}

QString QuorSettingsView::logFolderText() const
{
    // Gives the full path, while text() on the same label may hold a shortened one.
    return static_cast<PathLabel*>(m_folder)->path();
}

void QuorSettingsView::refreshLogging()
{
    const SessionLog& log = m_services.log;
    static_cast<PathLabel*>(m_folder)->setPath(log.folderPath());
    for (OutlineButton* b : {m_choose, m_useDefault, m_openFolder})
        b->setColor(m_theme.primaryColor());
    // Without a custom folder there is nothing to reset, so the button is off.
    m_useDefault->setEnabled(log.usesCustomFolder());
    m_logging->setTitle(log.enabled() ? QStringLiteral("Stop Logging") : QStringLiteral("Start Logging"));
    m_logging->setColor(log.enabled() ? m_theme.okColor() : m_theme.alertColor());
}

void QuorSettingsView::refreshThemes()
{
    const CyberTheme current = m_services.themes.theme();
    const ThemeCatalog& catalog = m_services.library.catalog();
    m_currentTheme->setText(SettingsText::currentThemeLine(current, catalog));
    SettingsForm::tint(m_currentTheme, m_theme.primaryColor());
    // Both tests are needed. A theme without a built-in original has nothing to go back to, and an
    // unmodified built-in one has nothing to undo.
    const bool editedBuiltIn = ThemeCatalog::original(current.id) && catalog.isModified(current.id);
    m_restore->setEnabled(editedBuiltIn);
    // Looks at the overrides of the whole catalog, so this button can be on while the one for the
    // current theme is off, as when a theme other than the current one was edited.
    m_restoreAll->setEnabled(!catalog.overrides().isEmpty());
    for (OutlineButton* b : {m_restore, m_restoreAll})
        b->setColor(m_theme.primaryColor());
    // The list is handed the revisions of the library, the favorites and the store along with the
    // id, because any of them can move on while the same theme stays selected.
    m_themeList->rebuild({m_services.themes.themeID(), QString(), m_theme, m_services.library.revision(),
                          m_services.favs.revision(), m_services.themes.revision()});
    m_modified->setText(SettingsText::modifiedThemesLine(catalog.overrides()));
}
