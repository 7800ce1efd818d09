/*
 * Builds the settings panel once, in the constructor, from the form's list of settings, and
 * afterwards only updates it. Input from fields, chips, menus and choosers goes to the form; the
 * form's changed signal runs refresh(), which copies values, placeholders, status and errors back
 * into the widgets and fits the panel's size again. Controls are found through hashes, by setting
 * key or, for buttons, by a name that may carry the key. Cancelling and a successful save both end
 * in runClose().
 */
#include "ui/drawer/SlotSettingsEditor.h"

#include "ui/drawer/OptionChips.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/OutlineButton.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wrap = true)
{
    return PanelStyle::label(text, font, color, parent, wrap);
}

QLineEdit* textField(const CyberTheme& theme, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFont(ChromeStyle::mono(13));
    field->setFrame(false);
    field->setTextMargins(7, 7, 7, 7);
    // The outline is passed as separate rgba parts because QColor::name() leaves out the alpha by
    // default, and the 0.7 would be lost.
    const QColor outline = CyberTheme::color(theme.primary, 0.7);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; border: 1px solid rgba(%2,%3,%4,%5);"
                       " border-radius: 4px; }")
            .arg(theme.fgColor().name())
            .arg(outline.red())
            .arg(outline.green())
            .arg(outline.blue())
            .arg(outline.alphaF()));
    return field;
}

// Qt's dialogs return an empty string when cancelled; that becomes nullopt, so the caller leaves
// the setting's value as it was.
std::optional<QString> choosePath(QWidget* parent, bool folder)
{
    const QString path = folder ? QFileDialog::getExistingDirectory(parent, QStringLiteral("Choose a folder"))
                                : QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a file"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

// The order matters: the form comes first because the title and fields are read from it, then the
// widgets are built, and only then is the form connected and the panel filled and sized. The form
// is a child of the panel and is deleted with it.
SlotSettingsEditor::SlotSettingsEditor(const CyberTheme& theme, DrawerModel& drawer, int slot,
                                       std::function<void()> close, SlotSettingsForm::Environment environment,
                                       QWidget* parent)
    : FloatingPanel(theme, parent), m_form(new SlotSettingsForm(drawer, slot, std::move(environment), this)),
      m_close(std::move(close)), m_chooser(choosePath)
{
    // Its keyboard comes when it opens, for Escape; a click on its blank parts leaves it where it is.
    setFocusPolicy(Qt::TabFocus);
    auto* outer = new QVBoxLayout(body());
    // Inside the border, so the scroll bar never covers it.
    outer->setContentsMargins(2, 2, 2, 2);
    m_scroll = new Keyless<QScrollArea>(body());
    m_scroll->setWidgetResizable(true);
    styleScrollArea(m_scroll);
    outer->addWidget(m_scroll);

    // Has no parent until setWidget() below hands it to the scroll area.
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(
        label(QStringLiteral("⚙"), ChromeStyle::mono(15, QFont::Bold), theme.primaryColor(), m_content, false));
    QLabel* title = label(m_form->title(), ChromeStyle::mono(15, QFont::Bold), theme.primaryColor(), m_content);
    // The stretch factor gives the title the spare width, which keeps Close at the trailing edge.
    header->addWidget(title, 1);
    auto* closeButton =
        new OutlineButton(QStringLiteral("✕ Close"), QString(), CyberTheme::color(theme.fg, 0.7), {}, m_content);
    connect(closeButton, &QAbstractButton::clicked, this, &SlotSettingsEditor::runClose);
    header->addWidget(closeButton);
    column->addLayout(header);

    if (m_form->settings().isEmpty())
        column->addWidget(label(SlotSettingsForm::noSettingsText, ChromeStyle::mono(11, QFont::Medium),
                                CyberTheme::color(theme.fg, 0.7), m_content));
    for (const WidgetSetting& setting : m_form->settings())
        column->addWidget(buildField(setting, m_content));
    // Opened, the sheet types into its first field, as the picker types into its search.
    for (const WidgetSetting& setting : m_form->settings())
        if (QLineEdit* field = m_inputs.value(setting.key)) {
            // Option settings have no entry in m_inputs and are passed over, so a form made only
            // of chips sets no proxy and the panel itself takes the focus.
            setFocusProxy(field);
            break;
        }

    // This label and the error label start empty; refresh() hides them while they have no text, so
    // they take no room in the column.
    m_status = label(QString(), ChromeStyle::mono(11), theme.okColor(), m_content);
    column->addWidget(m_status);
    m_errors = label(QString(), ChromeStyle::mono(11), theme.alertColor(), m_content);
    column->addWidget(m_errors);
    if (m_form->hasHostField())
        column->addWidget(
            label(SlotSettingsForm::sshNote, ChromeStyle::mono(10), CyberTheme::color(theme.fg, 0.55), m_content));
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel =
        new OutlineButton(QStringLiteral("✕ Cancel"), QString(), CyberTheme::color(theme.fg, 0.7), {}, m_content);
    connect(cancel, &QAbstractButton::clicked, this, &SlotSettingsEditor::runClose);
    auto* saveButton = new OutlineButton(QStringLiteral("✓ Save"), QString(), theme.okColor(), {}, m_content);
    connect(saveButton, &QAbstractButton::clicked, this, &SlotSettingsEditor::save);
    m_buttons.insert(QStringLiteral("cancel"), cancel);
    m_buttons.insert(QStringLiteral("save"), saveButton);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    column->addLayout(buttons);
    // The scroll area takes ownership here. Qt wants the widget's layout in place before this
    // call, so it comes after the column is built.
    m_scroll->setWidget(m_content);

    // Connected only now because refresh() uses the status and error labels without a null check.
    // The direct call supplies what buildField() leaves open, such as a secret's placeholder and
    // whether Remove shows. It does not size the panel yet, as m_available is still invalid.
    connect(m_form, &SlotSettingsForm::changed, this, &SlotSettingsEditor::refresh);
    refresh();
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a parent the screen's free area is used, and 800 by 700 when there is no screen
    // either.
    fitTo(parent ? parent->size() : (screen ? screen->availableSize() : QSize(800, 700)));
}

// Builds one setting's block: its label above a row of controls. The main input is chosen in the
// order secret, options, plain text, so a secret that also lists options still gets a masked
// field. The place, path and host buttons depend on their own flags and are added after whichever
// input was chosen.
QWidget* SlotSettingsEditor::buildField(const WidgetSetting& setting, QWidget* parent)
{
    const CyberTheme& colours = theme();
    auto* block = new QWidget(parent);
    auto* rows = new QVBoxLayout(block);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    rows->addWidget(
        label(setting.label.toUpper(), ChromeStyle::mono(11, QFont::Medium), colours.secondaryColor(), block));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    rows->addLayout(row);
    // The lambdas capture copies of the key or the setting, so none of them refers to the
    // `setting` argument when it runs later.
    const QString key = setting.key;

    if (m_form->isSecret(setting)) {
        QLineEdit* field = textField(colours, block);
        field->setEchoMode(QLineEdit::Password);
        // textEdited fires for the user's edits but not for setText(), so a value written by
        // refresh() does not come back to the form as a new edit.
        connect(field, &QLineEdit::textEdited, this, [this, key](const QString& text) { m_form->setValue(key, text); });
        connect(field, &QLineEdit::returnPressed, this, &SlotSettingsEditor::save);
        m_inputs.insert(key, field);
        row->addWidget(field, 1);
        // Made for each secret, but refresh() shows it only while the form reports a stored one.
        auto* remove = new OutlineButton(QStringLiteral("Remove"), QString(), colours.alertColor(), {}, block);
        connect(remove, &QAbstractButton::clicked, this, [this, setting] { m_form->removeSecret(setting); });
        m_buttons.insert(QStringLiteral("remove:") + key, remove);
        row->addWidget(remove);
    } else if (!setting.options.isEmpty()) {
        auto* chips = new OptionChips(
            colours, setting.options,
            [this, setting](const QString& option) { return m_form->optionLabel(setting, option); },
            m_form->selectedOption(setting),
            [this, setting](const QString& option) { m_form->pickOption(setting, option); }, block);
        m_chips.insert(key, chips);
        row->addWidget(chips, 1);
    } else {
        QLineEdit* field = textField(colours, block);
        field->setPlaceholderText(setting.placeholder);
        field->setText(m_form->value(key));
        connect(field, &QLineEdit::textEdited, this, [this, key](const QString& text) { m_form->setValue(key, text); });
        connect(field, &QLineEdit::returnPressed, this, &SlotSettingsEditor::save);
        m_inputs.insert(key, field);
        row->addWidget(field, 1);
    }

    if (setting.isGeo) {
        auto* lookUp = new OutlineButton(QStringLiteral("⌕ Look up"), QString(), colours.primaryColor(), {}, block);
        // The place is read from the form at the click. Each edit has already been passed there,
        // so the look-up uses what was last typed.
        connect(lookUp, &QAbstractButton::clicked, this, [this, key] { m_form->lookUpPlace(m_form->value(key)); });
        auto* locate =
            new OutlineButton(QStringLiteral("◎ Use my location"), QString(), colours.secondaryColor(), {}, block);
        connect(locate, &QAbstractButton::clicked, this, [this] { m_form->useMyLocation(); });
        // These two names carry no setting key, so the hash holds one such pair for the whole
        // form, and their accessors need no argument.
        m_buttons.insert(QStringLiteral("lookup"), lookUp);
        m_buttons.insert(QStringLiteral("locate"), locate);
        row->addWidget(lookUp);
        row->addWidget(locate);
    }
    if (setting.isFolder || setting.isFile) {
        // A setting with both flags gets the folder chooser.
        const bool folder = setting.isFolder;
        auto* choose = new OutlineButton(QStringLiteral("Choose…"), QString(), colours.primaryColor(), {}, block);
        connect(choose, &QAbstractButton::clicked, this, [this, key, folder] {
            // m_chooser is read at the click, so one set after construction is used; an empty one
            // counts as a cancel. The path goes to the form, and refresh() is what writes it into
            // the field.
            if (const std::optional<QString> path = m_chooser ? m_chooser(this, folder) : std::nullopt)
                m_form->setValue(key, *path);
        });
        m_buttons.insert(QStringLiteral("choose:") + key, choose);
        row->addWidget(choose);
    }
    if (setting.isHost) {
        auto* menuButton = new Keyless<QToolButton>(block);
        menuButton->setText(QStringLiteral("Hosts ▾"));
        menuButton->setFont(ChromeStyle::mono(11, QFont::Medium));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        // The single arg() fills both %1 places, so text and outline share one colour.
        menuButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %1; border-radius: 4px;"
                                                 " padding: 5px 8px; background: transparent; }"
                                                 "QToolButton::menu-indicator { image: none; }")
                                      .arg(colours.primaryColor().name()));
        // The button is the menu's parent because QToolButton::setMenu() does not take ownership.
        auto* menu = new QMenu(menuButton);
        ChromeStyle::styleMenu(menu, colours);
        // With no hosts the menu still opens, with one disabled entry that says so.
        if (m_form->hosts().isEmpty())
            menu->addAction(SlotSettingsForm::noHostsText)->setEnabled(false);
        for (const QString& alias : m_form->hosts())
            menu->addAction(alias, this, [this, key, alias] { m_form->setValue(key, alias); });
        menuButton->setMenu(menu);
        m_hostMenus.insert(key, menuButton);
        row->addWidget(menuButton);
    }
    return block;
}

// Brings the widgets in line with the form, at construction and after each changed signal. The
// hashes give null for a key they lack, so each setting updates only the kind of control that was
// built for it.
void SlotSettingsEditor::refresh()
{
    for (const WidgetSetting& setting : m_form->settings()) {
        if (QLineEdit* field = m_inputs.value(setting.key)) {
            // Only a change from elsewhere (a look-up, a chooser, Remove) is written back, so the caret of
            // the field being typed into stays where it is.
            if (field->text() != m_form->value(setting.key))
                field->setText(m_form->value(setting.key));
            if (m_form->isSecret(setting)) {
                field->setPlaceholderText(m_form->placeholder(setting));
                if (OutlineButton* remove = m_buttons.value(QStringLiteral("remove:") + setting.key))
                    remove->setVisible(m_form->secretStored(setting));
            }
        }
        if (OptionChips* chips = m_chips.value(setting.key))
            chips->setSelected(m_form->selectedOption(setting));
    }
    m_status->setText(m_form->geoStatus());
    m_status->setVisible(!m_form->geoStatus().isEmpty());
    const QStringList lines = m_form->errorLines();
    m_errors->setText(lines.join(u'\n'));
    m_errors->setVisible(!lines.isEmpty());
    // Messages and the status line make the form taller: the panel grows with it, up to the limit.
    if (m_available.isValid())
        fitTo(m_available);
}

// The width is the area's less 24, up to maxWidth; the height is what the form needs at that
// width, up to the area's less 40. In an area of 500 by 600 the panel is 476 wide, and a form
// height of 700 is cut to 560, leaving the rest to scrolling. The max with 0 keeps a tiny area
// from giving a negative size.
void SlotSettingsEditor::fitTo(const QSize& available)
{
    // Kept so that refresh() can fit the panel again when messages come or go.
    m_available = available;
    const int width = std::max(0, std::min(available.width() - 24, maxWidth));
    QLayout* layout = m_content->layout();
    // Drops sizes the layout has cached, since label texts may have changed since it was last
    // measured.
    layout->invalidate();
    // The 4 is the outer layout's margin of 2 on either side; the same amount is added to the
    // height below.
    const int inner = width - 4;
    // Nested rows do not always pass their height-for-width up, so the minimum size bounds it from below.
    const int forWidth = layout->hasHeightForWidth() ? layout->totalHeightForWidth(inner) : 0;
    const int formHeight = std::max(forWidth, m_content->minimumSizeHint().height()) + 4;
    setPanelSize(QSize(width, std::max(0, std::min(formHeight, available.height() - 40))));
}

// Null unless a secret setting has this key. The prefix must match the name buildField() stored
// the button under.
QAbstractButton* SlotSettingsEditor::removeButton(const QString& key) const
{
    return m_buttons.value(QStringLiteral("remove:") + key);
}

// Null when no setting in the form is a place, as is locationButton().
QAbstractButton* SlotSettingsEditor::lookUpButton() const
{
    return m_buttons.value(QStringLiteral("lookup"));
}

QAbstractButton* SlotSettingsEditor::locationButton() const
{
    return m_buttons.value(QStringLiteral("locate"));
}

// Null for a setting that is neither a file nor a folder.
QAbstractButton* SlotSettingsEditor::chooseButton(const QString& key) const
{
    return m_buttons.value(QStringLiteral("choose:") + key);
}

QAbstractButton* SlotSettingsEditor::saveButton() const
{
    return m_buttons.value(QStringLiteral("save"));
}

QAbstractButton* SlotSettingsEditor::cancelButton() const
{
    return m_buttons.value(QStringLiteral("cancel"));
}

// When the form's save fails the panel stays open with its input, so the user can correct it and
// try again.
void SlotSettingsEditor::save()
{
    if (m_form->save())
        runClose();
}

// An empty callback makes this a no-op. The host may remove the panel in response, so callers here
// touch no member after this returns.
void SlotSettingsEditor::runClose()
{
    if (m_close)
        m_close();
}

void SlotSettingsEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        runClose();
        // Returns without the base class, so Escape is not handled a second time once closing has
        // begun.
        return;
    }
    FloatingPanel::keyPressEvent(event);
}
