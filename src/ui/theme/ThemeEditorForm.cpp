/*
 * Builds the pane's controls once, in the constructor, and from then on just updates them. A
 * user's edit runs from a control's signal to a ThemeEditor setter; draftChanged brings refresh,
 * which copies the draft back into the controls. Signals of the theme store, the library and the
 * favourites lead to the same refresh. To keep this circle from feeding itself, text fields listen
 * to textEdited, which setText does not emit, while the sliders and the style box are set with
 * their signals blocked. The section builders must run before the first refresh, which uses their
 * widgets without null checks.
 */
#include "ui/theme/ThemeEditorForm.h"

#include "core/base/OutsideText.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeEditor.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeStore.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/theme/ColorWell.h"
#include "ui/theme/ThemeEditorList.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

// Defined here because ColorPath needs the full ThemeEditor, which the header just declares. The
// path serves both directions: colorRow writes the draft through it and refreshFields reads the
// draft with its get.
struct ThemeEditorForm::ColorRow {
    const char* label;
    ThemeEditor::ColorPath path;
};

namespace {

using ColorRow = ThemeEditorForm::ColorRow;

// Table order is the order on screen. A label is also part of its well's key and object name, as
// in "chrome:Accent 2", so it must be unique within the table, and changing it changes what well()
// has to be asked for.
const ColorRow kChromeRows[] = {
    {"Background", &CyberTheme::bg},       {"Panel", &CyberTheme::panel},
    {"Card", &CyberTheme::card},           {"Text", &CyberTheme::fg},
    {"Muted", &CyberTheme::muted},         {"Accent", &CyberTheme::primary},
    {"Accent 2", &CyberTheme::secondary},  {"Success", &CyberTheme::ok},
    {"Warning", &CyberTheme::warning},     {"Failure", &CyberTheme::alert},
    {"Hairline", &CyberTheme::hairline},   {"Cursor", &CyberTheme::cursor},
    {"Selection", &CyberTheme::selection},
};

// "Muted" stands in both tables; the key prefixes keep "chrome:Muted" and "prompt:Muted" apart in
// the one map of wells.
const ColorRow kPromptRows[] = {
    {"Path", &CyberTheme::PromptColors::path},    {"Git", &CyberTheme::PromptColors::git},
    {"OK \u276F", &CyberTheme::PromptColors::ok}, {"Failed \u276F", &CyberTheme::PromptColors::fail},
    {"Muted", &CyberTheme::PromptColors::muted},
};

// Indexed by palette position 0 to 7; ansiSection makes the names of 8 to 15 from the same
// entries.
const char* const kAnsiNames[] = {"Black", "Red", "Green", "Yellow", "Blue", "Magenta", "Cyan", "White"};

// Shares the colour wells' label width so that slider, style and prompt character rows line up
// with the colour rows.
constexpr int kLabelWidth = ColorWell::labelWidth;

QString chromeKey(const char* label)
{
    return QStringLiteral("chrome:") + QString::fromUtf8(label);
}

QString promptKey(const char* label)
{
    // Decoded as UTF-8 because two of the prompt labels contain the character U+276F.
    return QStringLiteral("prompt:") + QString::fromUtf8(label);
}

QString ansiKey(int index)
{
    return QStringLiteral("ansi:") + QString::number(index);
}

QLabel* fixedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(kLabelWidth);
    return label;
}

// Shown only when the text differs, so typing keeps its cursor.
void showText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        // setText still emits textChanged, so the signals are held back for whoever listens to the
        // field.
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

// Reads a number the way the default locale writes it, so "12,5" is 12.5 where the comma is the
// decimal sign. Empty text fails to parse and gives no value, and neither do infinity or NaN. The
// range is not judged here: 0 and negative numbers go on to the caller.
std::optional<double> parsedSize(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// The editor, the library and the favourites are held by reference and must outlive the form. The
// order of the addWidget calls is the order of the sections from top to bottom.
ThemeEditorForm::ThemeEditorForm(ThemeEditor& editor, ThemeLibrary& library, Favorites& favs, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_library(library), m_favs(favs)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    m_themesBox = themesSection();
    column->addWidget(m_themesBox);
    m_modified = new QLabel(modifiedText, this);
    m_modified->setFont(ChromeStyle::mono(10, QFont::DemiBold));
    ChromeStyle::setTextColor(m_modified, ChromeStyle::systemOrange);
    column->addWidget(m_modified);
    column->addWidget(nameRow());
    column->addWidget(actions());
    column->addWidget(chromeSection());
    column->addWidget(ansiSection());
    column->addWidget(promptSection());
    column->addWidget(fontSection());
    column->addStretch(1);

    // The key of Save; the other platform's Command chords take Ctrl+Shift here.
    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    // The shortcut works apart from the Save button, so the button's disabled state does not hold
    // it back and canSave has to be asked here.
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_editor.canSave())
            m_editor.save();
    });

    ThemeStore& themes = m_editor.themes();
    connect(&m_editor, &ThemeEditor::draftChanged, this, &ThemeEditorForm::refresh);
    // The store and the library matter even while the draft stays the same: button colours follow
    // the current theme, and the list is rebuilt with their ids and revisions.
    connect(&themes, &ThemeStore::themeIDChanged, this, &ThemeEditorForm::refresh);
    connect(&themes, &ThemeStore::revisionChanged, this, &ThemeEditorForm::refresh);
    connect(&m_library, &ThemeLibrary::revisionChanged, this, &ThemeEditorForm::refresh);
    connect(&m_favs, &Favorites::revisionChanged, this, &ThemeEditorForm::refresh);
    // Gives the controls their first contents; the buttons, for one, were made without a colour.
    refresh();
}

// The first call takes the box out of the layout and leaves it without a parent. A later call
// returns the same box and leaves its new parent alone, or returns null once the box is gone,
// since m_themesBox is a QPointer. The box must live as long as refresh can run: m_list and the
// caption inside it are plain pointers that refresh goes on using.
QWidget* ThemeEditorForm::takeThemesSection()
{
    QWidget* box = m_themesBox;
    if (box && box->parentWidget() == this) {
        layout()->removeWidget(box);
        box->setParent(nullptr);
    }
    return box;
}

QWidget* ThemeEditorForm::themesSection()
{
    auto* box = new QGroupBox(QStringLiteral("Themes"), this);
    auto* column = new QVBoxLayout(box);
    // Choosing an entry reaches the form as an id and loads that theme into the editor; the
    // resulting signal, not this callback, updates the controls.
    m_list = new ThemeEditorList([this](const QString& id) { m_editor.load(id); }, m_favs, m_library.catalog(), box);
    column->addWidget(m_list);
    auto* caption = new QLabel(listCaption, box);
    caption->setFont(ChromeStyle::system(10));
    // Registered so that tintCaptions can recolour it when the palette changes.
    m_captions << caption;
    column->addWidget(caption);
    return box;
}

QWidget* ThemeEditorForm::nameRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(row);
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setFont(ChromeStyle::system(14, QFont::DemiBold));
    m_name->setObjectName(QStringLiteral("name"));
    connect(m_name, &QLineEdit::textEdited, &m_editor, &ThemeEditor::setName);
    m_author = new QLineEdit(row);
    m_author->setPlaceholderText(QStringLiteral("Author"));
    m_author->setFixedWidth(140);
    m_author->setObjectName(QStringLiteral("author"));
    connect(m_author, &QLineEdit::textEdited, &m_editor, &ThemeEditor::setAuthor);
    layout->addWidget(m_name, 1, Qt::AlignVCenter);
    layout->addWidget(m_author, 0, Qt::AlignVCenter);
    return row;
}

// Makes a button that runs its command on the form's editor and files it under its action. The
// invalid QColor is a placeholder until refreshButtons sets one. refreshButtons looks up each
// action in its table without a null check, so an action listed there must be added here first.
OutlineButton* ThemeEditorForm::addButton(Action action, const QString& title, const QString& symbol,
                                          std::function<void(ThemeEditor&)> run)
{
    auto* button = new OutlineButton(
        title, symbol, QColor(), [this, run = std::move(run)] { run(m_editor); }, this);
    m_buttons.insert(action, button);
    return button;
}

QWidget* ThemeEditorForm::actions()
{
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Lays one row of buttons into the block. Without stretchBeforeLast the free space goes to the
    // end and the buttons stay at the left; with it the space goes before the last button, which
    // pushes Apply to the right edge.
    const auto rowOf = [&](std::initializer_list<QWidget*> buttons, bool stretchBeforeLast) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        const QList<QWidget*> list(buttons);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (stretchBeforeLast && i + 1 == list.size())
                row->addStretch(1);
            row->addWidget(list[i], 0, Qt::AlignVCenter);
        }
        if (!stretchBeforeLast)
            row->addStretch(1);
        column->addLayout(row);
    };
    const QString ellipsis(QChar(0x2026));
    rowOf({addButton(Action::save, QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"),
                     [](ThemeEditor& editor) { editor.save(); }),
           addButton(Action::duplicate, QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"),
                     [](ThemeEditor& editor) { editor.duplicate(); }),
           addButton(Action::rename, QStringLiteral("Rename") + ellipsis, QStringLiteral("pencil"),
                     [](ThemeEditor& editor) { editor.rename(); }),
           addButton(Action::remove, QStringLiteral("Delete") + ellipsis, QStringLiteral("trash"),
                     [](ThemeEditor& editor) { editor.deleteTheme(); })},
          false);
    rowOf({addButton(Action::exportTheme, QStringLiteral("Export") + ellipsis, QStringLiteral("square.and.arrow.up"),
                     [](ThemeEditor& editor) { editor.exportTheme(); }),
           addButton(Action::reset, QStringLiteral("Reset"), QStringLiteral("arrow.uturn.backward"),
                     [](ThemeEditor& editor) { editor.reset(); }),
           addButton(Action::restoreDefault, QStringLiteral("Restore Default") + ellipsis,
                     QStringLiteral("clock.arrow.circlepath"), [](ThemeEditor& editor) { editor.restoreDefault(); }),
           addButton(Action::apply, QStringLiteral("Apply"), QStringLiteral("checkmark.circle"),
                     [](ThemeEditor& editor) { editor.apply(); })},
          true);
    // Has to follow the rows above, since button() finds nothing before addButton has filed it.
    button(Action::save)->setToolTip(QStringLiteral("Save (Ctrl+Shift+S)"));
    return block;
}

// Files the well under the key that refreshFields later uses to find it. The key doubles as the
// object name, and a second well with the same key would replace the first in the map.
ColorWell* ThemeEditorForm::addWell(const QString& key, const QString& label, bool showsHex)
{
    auto* well = new ColorWell(label, showsHex, this);
    well->setObjectName(key);
    m_wells.insert(key, well);
    return well;
}

ColorWell* ThemeEditorForm::colorRow(const QString& key, const ColorRow& row)
{
    ColorWell* well = addWell(key, QString::fromUtf8(row.label), true);
    const ThemeEditor::ColorPath path = row.path;
    // The path is captured by value, so the handler does not depend on the row it came from. The
    // picked colour goes into the draft as the text hexValue makes of it.
    connect(well, &ColorWell::picked, this,
            [this, path](const QColor& colour) { m_editor.setColor(path, ThemeEditor::hexValue(colour)); });
    return well;
}

// Turns whole slider steps into a fraction for the editor: step 250 of 1000 writes 0.25.
// valueChanged also reports keys and the wheel, but it fires for setValue from code too, which is
// why refreshFields blocks signals when it moves a slider.
QSlider* ThemeEditorForm::slider(std::function<void(ThemeEditor&, double)> write)
{
    auto* bar = new QSlider(Qt::Horizontal, this);
    bar->setRange(0, sliderSteps);
    connect(bar, &QSlider::valueChanged, this,
            [this, write = std::move(write)](int value) { write(m_editor, double(value) / sliderSteps); });
    return bar;
}

QWidget* ThemeEditorForm::chromeSection()
{
    auto* box = new QGroupBox(QStringLiteral("Chrome"), this);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(4);
    for (const ColorRow& row : kChromeRows)
        column->addWidget(colorRow(chromeKey(row.label), row));
    // Captures the layout and the box by reference, which is fine because it is called just within
    // this method.
    const auto sliderRow = [&](const QString& label, QSlider* bar) {
        auto* row = new QHBoxLayout();
        row->addWidget(fixedLabel(label, box));
        row->addWidget(bar, 1);
        column->addLayout(row);
    };
    m_glow = slider([](ThemeEditor& editor, double value) { editor.setGlow(value); });
    m_glow->setObjectName(QStringLiteral("glow"));
    sliderRow(QStringLiteral("Glow"), m_glow);
    m_scanlines = slider([](ThemeEditor& editor, double value) { editor.setScanlines(value); });
    m_scanlines->setObjectName(QStringLiteral("scanlines"));
    sliderRow(QStringLiteral("Scanlines"), m_scanlines);
    return box;
}

QWidget* ThemeEditorForm::ansiSection()
{
    auto* box = new QGroupBox(QStringLiteral("ANSI 16"), this);
    auto* column = new QVBoxLayout(box);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < 8; ++i) {
        const QString name = QString::fromLatin1(kAnsiNames[i]);
        // Each pass makes a normal colour and its bright partner eight places on: i = 1 gives 1
        // "Red" and 9 "Bright red", side by side in grid row 1.
        const std::pair<int, QString> entries[] = {{i, name}, {i + 8, QStringLiteral("Bright ") + name.toLower()}};
        for (const auto& [index, label] : entries) {
            ColorWell* well = addWell(ansiKey(index), label, false);
            // The init-capture makes a plain copy of the structured binding, which before C++20
            // cannot be captured directly.
            connect(well, &ColorWell::picked, this, [this, index = index](const QColor& colour) {
                m_editor.setAnsi(index, ThemeEditor::hexValue(colour));
            });
            grid->addWidget(well, i, index < 8 ? 0 : 1);
        }
    }
    column->addLayout(grid);
    auto* row = new QHBoxLayout();
    m_paletteCaption = new QLabel(box);
    m_paletteCaption->setFont(ChromeStyle::system(10));
    m_captions << m_paletteCaption;
    row->addWidget(m_paletteCaption);
    row->addStretch(1);
    m_derive = new QPushButton(QStringLiteral("Derive from chrome"), box);
    m_derive->setFlat(true);
    connect(m_derive, &QPushButton::clicked, &m_editor, &ThemeEditor::deriveFromChrome);
    row->addWidget(m_derive);
    column->addLayout(row);
    return box;
}

QWidget* ThemeEditorForm::promptSection()
{
    auto* box = new QGroupBox(QStringLiteral("Prompt"), this);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(4);

    auto* styleRow = new QHBoxLayout();
    styleRow->addWidget(fixedLabel(QStringLiteral("Default style"), box));
    m_style = new QComboBox(box);
    m_style->setObjectName(QStringLiteral("promptStyle"));
    // Items follow allCases, so an index in the box is also the index of its style; the handler
    // below and refreshFields both count on that.
    for (PromptStyle style : PromptStyle::allCases())
        m_style->addItem(style.title());
    // Connected after the items are in: adding the first one selects index 0, and with the handler
    // in place that would write the first style into the draft. The range check also drops the -1
    // a combo box reports when nothing is selected.
    connect(m_style, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < PromptStyle::caseCount)
            m_editor.setPromptStyle(PromptStyle::allCases()[std::size_t(index)]);
    });
    styleRow->addWidget(m_style, 1);
    column->addLayout(styleRow);

    for (const ColorRow& row : kPromptRows)
        column->addWidget(colorRow(promptKey(row.label), row));

    auto* charRow = new QHBoxLayout();
    charRow->addWidget(fixedLabel(QStringLiteral("Prompt char"), box));
    m_promptChar = new QLineEdit(box);
    m_promptChar->setObjectName(QStringLiteral("promptChar"));
    m_promptChar->setPlaceholderText(QStringLiteral("\u276F"));
    m_promptChar->setFixedWidth(60);
    connect(m_promptChar, &QLineEdit::textEdited, &m_editor, &ThemeEditor::setPromptChar);
    charRow->addWidget(m_promptChar);
    m_promptCharIndicator = new QLabel(box);
    m_promptCharIndicator->setFont(ChromeStyle::mono(10));
    // The warning wraps rather than widen the pane.
    m_promptCharIndicator->setWordWrap(true);
    charRow->addWidget(m_promptCharIndicator, 1);
    column->addLayout(charRow);
    return box;
}

QWidget* ThemeEditorForm::fontSection()
{
    auto* box = new QGroupBox(QStringLiteral("Font (optional)"), this);
    auto* row = new QHBoxLayout(box);
    m_family = new QLineEdit(box);
    m_family->setObjectName(QStringLiteral("fontFamily"));
    m_family->setPlaceholderText(QStringLiteral("Family (e.g. MesloLGS NF)"));
    connect(m_family, &QLineEdit::textEdited, &m_editor, &ThemeEditor::setFontFamily);
    row->addWidget(m_family, 1);
    m_size = new QLineEdit(box);
    m_size->setObjectName(QStringLiteral("fontSize"));
    m_size->setPlaceholderText(QStringLiteral("Size"));
    m_size->setFixedWidth(60);
    // Text that is no number keeps the last size; leaving the field shows that size again.
    connect(m_size, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto size = parsedSize(text))
            m_editor.setFontSize(*size);
    });
    // Return or loss of focus ends the editing, so the text can be replaced without disturbing the
    // cursor.
    connect(m_size, &QLineEdit::editingFinished, this, [this] { showSize(true); });
    row->addWidget(m_size);
    return box;
}

// Carries state one way, from the editor to the controls. The current theme, which colours buttons
// and the prompt indicator, is kept apart from the draft, which fills the fields: a half-edited
// draft with unreadable colours leaves the buttons as they were.
void ThemeEditorForm::refresh()
{
    const CyberTheme current = m_editor.themes().theme();
    const CyberTheme& draft = m_editor.draft();
    m_list->rebuild({m_editor.themes().themeID(), draft.id, current, m_library.revision(), m_favs.revision(),
                     m_editor.themes().revision()});
    m_modified->setVisible(m_editor.isBuiltIn() && m_editor.isModified());
    tintCaptions();
    refreshButtons(current);
    refreshFields();
    const bool ok = m_editor.promptCharOK();
    m_promptCharIndicator->setText(ok ? promptCharOKText : promptCharBadText);
    ChromeStyle::setTextColor(m_promptCharIndicator, ok ? current.okColor() : current.alertColor());
    // The wells show draft.ansi() in either case; this caption tells whether those colours come
    // from an override in the draft or from its chrome colours.
    m_paletteCaption->setText(draft.ansiOverride ? customPaletteText : derivedPaletteText);
    m_derive->setEnabled(m_editor.canDeriveFromChrome());
}

void ThemeEditorForm::tintCaptions()
{
    // Uses the form's own palette for each caption, including the one in the themes box after a
    // host has taken that box elsewhere.
    for (QLabel* caption : std::as_const(m_captions))
        ChromeStyle::setTextColor(caption, ChromeStyle::secondaryText(palette()));
}

void ThemeEditorForm::changeEvent(QEvent* event)
{
    // Captions take the secondary colour of the window the form ends up in.
    if (event->type() == QEvent::PaletteChange)
        tintCaptions();
    QWidget::changeEvent(event);
}

// Sets colour and enabled state from one table, so a new action needs a line here as well as an
// addButton call. Reset stays enabled whatever the draft holds; the other actions ask the editor.
void ThemeEditorForm::refreshButtons(const CyberTheme& current)
{
    struct Look {
        Action action;
        QColor colour;
        bool enabled;
    };
    const Look looks[] = {
        {Action::save, current.primaryColor(), m_editor.canSave()},
        {Action::duplicate, current.secondaryColor(), m_editor.canDuplicate()},
        {Action::rename, current.secondaryColor(), m_editor.canRename()},
        {Action::remove, current.alertColor(), m_editor.canDelete()},
        {Action::exportTheme, current.secondaryColor(), m_editor.canExport()},
        {Action::reset, CyberTheme::color(current.fg, 0.7), true},
        {Action::restoreDefault, current.warningColor(), m_editor.canRestoreDefault()},
        {Action::apply, current.okColor(), m_editor.canApply()},
    };
    for (const Look& look : looks) {
        OutlineButton* b = button(look.action);
        b->setColor(look.colour);
        b->setEnabled(look.enabled);
    }
    // Themes that are not built in have no default to go back to, so the button disappears for
    // them instead of being greyed out.
    button(Action::restoreDefault)->setVisible(m_editor.isBuiltIn());
    // The title tells whether the theme is the active one; whether the button can be pressed is
    // canApply's answer, set above.
    button(Action::apply)->setTitle(m_editor.isActive() ? QStringLiteral("Active") : QStringLiteral("Apply"));
}

void ThemeEditorForm::refreshFields()
{
    const CyberTheme& draft = m_editor.draft();
    // A theme file may name its theme or author with controls and direction overrides: shown as they
    // are, they would reorder the field's text. The draft keeps them until the field is edited.
    showText(m_name, OutsideText::clean(draft.name));
    showText(m_author, OutsideText::clean(draft.author));
    // The wells were filed from the same tables under the same keys, so the lookups find them; a
    // key that was never added would give a null pointer here.
    for (const ColorRow& row : kChromeRows)
        m_wells.value(chromeKey(row.label))->setColor(CyberTheme::color(row.path.get(draft)));
    for (const ColorRow& row : kPromptRows)
        m_wells.value(promptKey(row.label))->setColor(CyberTheme::color(row.path.get(draft)));
    const CyberTheme::Palette palette = draft.ansi();
    for (int i = 0; i < 16; ++i)
        m_wells.value(ansiKey(i))->setColor(CyberTheme::color(palette[std::size_t(i)]));
    const auto showSlider = [](QSlider* bar, double value) {
        // Rounds to the nearest step after limiting to 0…1: 0.12345 becomes step 123, and 1.4
        // stands at 1000. With signals blocked the rounded value is not written back, so the draft
        // keeps 0.12345 until the user moves the slider.
        const int steps = int(std::lround(std::clamp(value, 0.0, 1.0) * sliderSteps));
        if (bar->value() != steps) {
            const QSignalBlocker quiet(bar);
            bar->setValue(steps);
        }
    };
    showSlider(m_glow, draft.glow);
    showSlider(m_scanlines, draft.scanlines);
    const auto& styles = PromptStyle::allCases();
    // The distance from the start of allCases is the position of the style's item in the box.
    const int styleIndex = int(std::find(styles.begin(), styles.end(), draft.prompt.style) - styles.begin());
    if (m_style->currentIndex() != styleIndex) {
        const QSignalBlocker quiet(m_style);
        m_style->setCurrentIndex(styleIndex);
    }
    showText(m_promptChar, draft.prompt.character);
    showText(m_family, draft.fontFamily.value_or(QString()));
    // Not forced, because this refresh may come from a keystroke in the size field itself.
    showSize(false);
}

// Shows the draft's size, with 0 for a draft that has none. Unless forced, it leaves text alone
// that already means that number. Text that does not parse counts as -1, which never equals the
// right-hand side, as that is at least 0; so an empty field with no size in the draft is filled
// with "0".
void ThemeEditorForm::showSize(bool force)
{
    const double size = m_editor.draft().fontSize.value_or(0);
    // While typing, text that already means the draft's size ("14." for 14) stays as typed.
    if (!force && parsedSize(m_size->text()).value_or(-1) == (size > 0 ? size : 0))
        return;
    // The shortest form that still reads back as the same number: 14 gives "14" with no trailing
    // zeros, and parsedSize of the shown text matches the draft on the next refresh.
    showText(m_size, QLocale().toString(size, 'g', QLocale::FloatingPointShortest));
}
