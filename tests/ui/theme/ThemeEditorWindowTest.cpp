// The theme editor window driven as a user would: colour dialogs, typing, the buttons, the list, and
// a reviewed picture of the whole window.
#include "ui/theme/ThemeEditorWindow.h"

#include "Screenshot.h"
#include "ThemeViewFixture.h"
#include "core/theme/ThemeEditor.h"
#include "support/LayoutSettle.h"
#include "support/TestLoop.h"
#include "ui/kit/OutlineButton.h"
#include "ui/theme/ColorWell.h"
#include "ui/theme/FavoritesGroupHeader.h"
#include "ui/theme/ThemeEditorForm.h"
#include "ui/theme/ThemeEditorList.h"
#include "ui/theme/ThemeListRow.h"
#include "ui/theme/ThemePreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTest>

namespace {

using Action = ThemeEditorForm::Action;

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a paint event and 0 for any other.
        paints += event->type() == QEvent::Paint;
        // Returning false passes the event on, so the watched widget still paints.
        return false;
    }
};

// Types any text, one key per character (QTest::keyClicks takes Latin-1 letters only).
void type(QWidget* field, const QString& text)
{
    // The field inserts the text the event carries, so the key code does not matter. An empty
    // string sends no event at all, which the prompt character test relies on for its empty case.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Keeps the window under test together with shortcuts to its parts. Call `open` before any of the
// accessors, since they go straight through `window`.
struct ThemeEditorWindowTest : ThemeViewFixture {
    std::unique_ptr<ThemeEditorWindow> window;

    void TearDown() override
    {
        // The window was built on the themes, library, favourites and actions of the base fixture,
        // so it has to go before the base tears down.
        window.reset();
        ThemeViewFixture::TearDown();
    }

    ThemeEditorWindow& open(const QString& currentID = QStringLiteral("neon-tokyo"))
    {
        // The current theme is set before the window is built because the window takes it as its
        // first draft.
        themes->setThemeID(currentID);
        window = std::make_unique<ThemeEditorWindow>(*themes, *library, *favs, actions.get());
        window->show();
        window->activateWindow();
        // Key presses and shortcuts need an active window. This is an EXPECT since the ASSERT
        // macros cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), TestLoop::windowWaitMs));
        return *window;
    }

    ThemeEditorForm& form() const { return *window->form(); }
    OutlineButton* button(Action action) const { return form().button(action); }
    QColor statusColour() const { return window->statusLine()->palette().color(QPalette::WindowText); }

    QStringList listTitles() const
    {
        // Flattens the list into one sequence, headers by title and rows by theme id, so that a
        // test can check grouping and order together. Widgets of other kinds are left out.
        QStringList out;
        for (QWidget* item : form().list()->items()) {
            if (auto* header = qobject_cast<FavoritesGroupHeader*>(item))
                out << header->title();
            else if (auto* row = qobject_cast<ThemeListRow*>(item))
                out << row->theme().id;
        }
        return out;
    }
};

} // namespace

TEST_F(ThemeEditorWindowTest, IsTheThemeEditorWindow)
{
    ThemeEditorWindow& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Theme Editor"));
    EXPECT_EQ(w.objectName(), QStringLiteral("theme-editor"));
    EXPECT_EQ(w.size(), QSize(1240, 720));
    EXPECT_EQ(w.minimumSize(), QSize(1120, 600));
    // The list, the form and the preview side by side, each in sight.
    ASSERT_EQ(w.splitter()->count(), 3);
    EXPECT_EQ(w.splitter()->widget(0), w.listScroller());
    EXPECT_EQ(w.splitter()->widget(1), w.formScroller());
    // The form hands out the list, but the list sits in the left pane and outside the form, so the
    // two scroll independently.
    EXPECT_TRUE(w.listScroller()->isAncestorOf(w.form()->list()));
    EXPECT_FALSE(w.form()->isAncestorOf(w.form()->list()));
    EXPECT_GE(w.formScroller()->minimumWidth(), 380);
    EXPECT_GE(w.splitter()->widget(2)->minimumWidth(), 420);
    // The splitter must not squeeze a pane below the minimum checked above.
    for (QWidget* pane : {w.splitter()->widget(0), w.splitter()->widget(1), w.splitter()->widget(2)})
        EXPECT_GE(pane->width(), pane->minimumWidth());
    // The name field, the first of the form, shows without scrolling.
    const QPoint name = w.form()->nameField()->mapTo(w.formScroller()->viewport(), QPoint(0, 0));
    EXPECT_GE(name.y(), 0);
    EXPECT_LT(name.y(), w.formScroller()->viewport()->height());
    // With the bar permanently shown, the viewport keeps its width whatever the height of the
    // form, so the fit checked below does not depend on whether the form needs scrolling.
    EXPECT_EQ(w.formScroller()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The whole form fits the pane, even with the long prompt-character warning: nothing is cut off.
    w.editor().setPromptChar(QStringLiteral("abcd"));
    EXPECT_LE(w.form()->minimumSizeHint().width(), w.formScroller()->viewport()->width());
    // The first draft is the current theme.
    EXPECT_EQ(w.editor().draft().id, QStringLiteral("neon-tokyo"));
    EXPECT_EQ(w.preview()->theme().id, QStringLiteral("neon-tokyo"));
}

TEST_F(ThemeEditorWindowTest, APickedPaletteColourRepaintsThePreviewAndSaveReports)
{
    open();
    // Wells are looked up by key. For the palette the number is the index in `ansi()`, where the
    // bright colours start at 8, so 9 is the bright partner of 1.
    ColorWell* red = form().well(QStringLiteral("ansi:1"));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->label(), QStringLiteral("Red"));
    EXPECT_EQ(form().well(QStringLiteral("ansi:9"))->label(), QStringLiteral("Bright red"));
    EXPECT_EQ(form().paletteCaption()->text(), QStringLiteral("Derived from chrome colors"));
    PaintCounter counter;
    // The counter is a local and dies before `TearDown` closes the window; Qt drops a destroyed
    // event filter by itself.
    window->preview()->installEventFilter(&counter);
    // Paints still pending from opening the window must be over before the count is taken, or they
    // would pass for the repaint caused by the new colour.
    TestLoop::settle(*window);
    const int paintsBefore = counter.paints;

    QTest::mouseClick(red->swatch(), Qt::LeftButton);
    QColorDialog* dialog = red->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    // Half red rounds to 128 of 255, which is 0x80; with full green and no blue the draft must
    // hold 0x80FF00.
    dialog->setCurrentColor(QColor::fromRgbF(0.5f, 1.0f, 0.0f));
    dialog->accept();

    EXPECT_EQ(window->editor().draft().ansi()[1], 0x80FF00u);
    EXPECT_EQ(window->preview()->theme().ansi()[1], 0x80FF00u);
    // The preview holds the new theme at once, but its paint event is queued, so only the repaint
    // has to be waited for.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return counter.paints > paintsBefore; }));
    EXPECT_EQ(form().paletteCaption()->text(), QStringLiteral("Custom palette"));
    EXPECT_TRUE(form().deriveButton()->isEnabled());

    QTest::mouseClick(button(Action::save), Qt::LeftButton);

    // Saving an edited built-in writes a file under Overrides, named after the theme's id. The
    // original stays as it was, which is what lets Restore Default undo the save.
    EXPECT_TRUE(QFileInfo::exists(themesPath() + QStringLiteral("/Overrides/neon-tokyo.quortheme")));
    EXPECT_EQ(
        window->statusLine()->text(),
        QStringLiteral("Saved your edits to built-in \u201CNeon Tokyo\u201D (original kept \u2014 Restore Default "
                       "to undo)"));
    EXPECT_EQ(statusColour(), themes->theme().okColor());
    // `isVisibleTo` asks whether the label would show along with the window, so being scrolled out
    // of sight does not count as hidden.
    EXPECT_TRUE(form().modifiedLabel()->isVisibleTo(window.get()));
    EXPECT_TRUE(button(Action::restoreDefault)->isEnabled());
}

TEST_F(ThemeEditorWindowTest, TheListKeepsItsScrollPositionAcrossASave)
{
    open();
    QScrollBar* bar = window->listScroller()->verticalScrollBar();
    // The range must be known before a middle position means anything; above 100, half of the
    // maximum is well away from 0, where a list that jumped to the top would end up.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return bar->maximum() > 100; }));
    bar->setValue(bar->maximum() / 2);
    // Read back from the bar, so the later comparison uses the position it really took.
    const int at = bar->value();
    ASSERT_GT(at, 0);
    window->editor().setAnsi(1, 0x123456);
    QTest::mouseClick(button(Action::save), Qt::LeftButton);
    TestLoop::spin(100); // the library reloads and the rows are built anew
    EXPECT_EQ(bar->value(), at);
}

TEST_F(ThemeEditorWindowTest, CancellingTheColourDialogPutsTheColourBack)
{
    open();
    ColorWell* bg = form().well(QStringLiteral("chrome:Background"));
    // Taken before the dialog opens, as the draft changes while the dialog is still up.
    const std::uint32_t before = window->editor().draft().bg;
    QTest::mouseClick(bg->swatch(), Qt::LeftButton);
    ASSERT_NE(bg->dialog(), nullptr);
    // Each change of the current colour reaches the draft and the hex label at once, without
    // waiting for OK. Cancelling therefore has to write the old colour back; merely closing the
    // dialog would leave 0x112233 in the draft.
    bg->dialog()->setCurrentColor(QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(window->editor().draft().bg, 0x112233u);
    EXPECT_EQ(bg->hexLabel()->text(), QStringLiteral("#112233"));

    bg->dialog()->reject();

    EXPECT_EQ(window->editor().draft().bg, before);
}

TEST_F(ThemeEditorWindowTest, AFailedSaveTurnsTheStatusLineToTheAlertColour)
{
    open();
    QLineEdit* size = form().sizeField();
    EXPECT_EQ(size->text(), QStringLiteral("0"));
    size->selectAll();
    // The draft takes 99 although a save will refuse it: the range is checked on saving, not while
    // typing.
    QTest::keyClicks(size, QStringLiteral("99"));
    EXPECT_EQ(window->editor().draft().fontSize, 99.0);

    // Saves by the keyboard shortcut, sent to the window itself, where the other tests click the
    // button.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_TRUE(window->statusLine()->text().startsWith(QStringLiteral("Save failed: font.size must be 8")))
        << window->statusLine()->text().toStdString();
    EXPECT_EQ(statusColour(), themes->theme().alertColor());

    // Reset drops the failed edit and also takes the alert colour off the status line.
    QTest::mouseClick(button(Action::reset), Qt::LeftButton);
    EXPECT_EQ(statusColour(), themes->theme().okColor());
    EXPECT_EQ(size->text(), QStringLiteral("0"));
}

TEST_F(ThemeEditorWindowTest, ThePromptCharacterIndicatorFollowsTyping)
{
    open();
    QLineEdit* field = form().promptCharField();
    QLabel* indicator = form().promptCharIndicator();
    struct Case {
        QString typed;
        bool ok;
    };
    // The limit is one to three characters without the banned ones. "abcd" is one too many, "$" is
    // banned, the empty text is one too few, and three U+276F just fit, since characters are
    // counted and not their UTF-8 bytes.
    const Case cases[] = {
        {QStringLiteral(">"), true},
        {QStringLiteral("abcd"), false},
        {QStringLiteral("$"), false},
        {QString(), false},
        {QStringLiteral("\u276F\u276F\u276F"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case starts from an empty field. Selecting and deleting, rather than typing over
        // the selection, is what makes the empty case work, as it types nothing.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        type(field, c.typed);
        // Invalid text reaches the draft too; the indicator and the buttons below are what hold it
        // back.
        EXPECT_EQ(window->editor().draft().prompt.character, c.typed);
        EXPECT_EQ(indicator->text(),
                  c.ok ? QStringLiteral("\u25CF OK") : QStringLiteral("\u25CF 1\u20133 chars, no spaces or $ ` \\ %"));
        EXPECT_EQ(indicator->palette().color(QPalette::WindowText),
                  c.ok ? themes->theme().okColor() : themes->theme().alertColor());
        // These three actions write the draft out as a theme, so they stay disabled while its
        // prompt character is invalid.
        for (Action action : {Action::save, Action::duplicate, Action::exportTheme})
            EXPECT_EQ(button(action)->isEnabled(), c.ok);
    }
}

TEST_F(ThemeEditorWindowTest, ButtonsFollowTheKindOfDraft)
{
    putTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    // The catalog learns of the file just written only through a reload.
    library->reload();
    open();
    // `renameEnabled` also stands for the remove button: both work on user themes and not on
    // built-ins. `restoreShown` is about visibility alone, as no theme here has saved edits and
    // the button stays disabled.
    struct Case {
        QString id;
        bool restoreShown;
        bool renameEnabled;
        QString applyTitle;
        bool applyEnabled;
    };
    // neon-tokyo is the theme `open` made current, so its apply button reads "Active" and has
    // nothing left to do.
    const Case cases[] = {
        {QStringLiteral("neon-tokyo"), true, false, QStringLiteral("Active"), false},
        {QStringLiteral("matrix"), true, false, QStringLiteral("Apply"), true},
        {QStringLiteral("mine"), false, true, QStringLiteral("Apply"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        window->editor().load(c.id);
        EXPECT_EQ(button(Action::restoreDefault)->isVisibleTo(window.get()), c.restoreShown);
        EXPECT_FALSE(button(Action::restoreDefault)->isEnabled());
        EXPECT_FALSE(form().modifiedLabel()->isVisibleTo(window.get()));
        EXPECT_EQ(button(Action::rename)->isEnabled(), c.renameEnabled);
        EXPECT_EQ(button(Action::remove)->isEnabled(), c.renameEnabled);
        EXPECT_EQ(button(Action::apply)->title(), c.applyTitle);
        EXPECT_EQ(button(Action::apply)->isEnabled(), c.applyEnabled);
        EXPECT_EQ(form().nameField()->text(), catalog().theme(c.id).name);
    }

    // The loop leaves its last case, "mine", in the editor, so that is the theme Apply makes
    // current. Changing the order of the cases changes this check.
    QTest::mouseClick(button(Action::apply), Qt::LeftButton);
    EXPECT_EQ(themes->themeID(), QStringLiteral("mine"));
    EXPECT_EQ(button(Action::apply)->title(), QStringLiteral("Active"));
}

TEST_F(ThemeEditorWindowTest, TheListGroupsFavouritesAndLoadsAClickedTheme)
{
    open();
    const int total = int(catalog().all().size());
    EXPECT_FALSE(listTitles().contains(QStringLiteral("FAVORITES")));
    // Without favourites there are no headers, so the list has exactly one entry per theme.
    EXPECT_EQ(listTitles().size(), total);

    favs->set(QStringLiteral("matrix"), Favorites::Kind::theme, true);
    QStringList titles = listTitles();
    ASSERT_GE(titles.size(), 4);
    EXPECT_EQ(titles.mid(0, 4), (QStringList{QStringLiteral("FAVORITES"), QStringLiteral("matrix"),
                                             QStringLiteral("ALL THEMES"), QStringLiteral("neon-tokyo")}));

    // Once every theme is a favourite the second group is empty, and its header must go with it.
    for (const CyberTheme& theme : catalog().all())
        favs->set(theme.id, Favorites::Kind::theme, true);
    titles = listTitles();
    EXPECT_EQ(titles.first(), QStringLiteral("FAVORITES"));
    EXPECT_FALSE(titles.contains(QStringLiteral("ALL THEMES")));

    // An unsaved edit makes the check stricter: the click has to replace the draft and the name
    // field, not keep what was typed.
    window->editor().setName(QStringLiteral("Unsaved"));
    ThemeListRow* matrix = nullptr;
    // The rows are fetched afresh because changing favourites rebuilds the list, so pointers taken
    // earlier may be stale.
    for (ThemeListRow* row : form().list()->rows())
        if (row->theme().id == QStringLiteral("matrix"))
            matrix = row;
    ASSERT_NE(matrix, nullptr);
    QTest::mouseClick(matrix->rowButton(), Qt::LeftButton);
    EXPECT_EQ(window->editor().draft().id, QStringLiteral("matrix"));
    EXPECT_EQ(form().nameField()->text(), catalog().theme(QStringLiteral("matrix")).name);
    TestLoop::spin(20); // the old rows go later
    for (ThemeListRow* row : form().list()->rows())
        EXPECT_EQ(row->isEditing(), row->theme().id == QStringLiteral("matrix")) << row->theme().id.toStdString();
}

TEST_F(ThemeEditorWindowTest, TypedFieldsEditTheDraft)
{
    open();
    form().nameField()->selectAll();
    QTest::keyClicks(form().nameField(), QStringLiteral("Night"));
    // Typed without selecting first, so this counts on the family field being empty for this
    // theme.
    QTest::keyClicks(form().familyField(), QStringLiteral("MesloLGS NF"));
    // The box lists the styles in the order of `allCases`, so index 3 must select its fourth
    // entry.
    form().styleBox()->setCurrentIndex(3);
    // The slider counts in thousandths: 250 stands for a glow of 0.25.
    form().glowSlider()->setValue(250);
    // A reference and not a copy, so the font size check further down sees what is typed after
    // this line.
    const CyberTheme& draft = window->editor().draft();
    EXPECT_EQ(draft.name, QStringLiteral("Night"));
    EXPECT_EQ(draft.fontFamily, QStringLiteral("MesloLGS NF"));
    EXPECT_EQ(draft.prompt.style, PromptStyle::allCases()[3]);
    EXPECT_DOUBLE_EQ(draft.glow, 0.25);
    EXPECT_EQ(window->preview()->theme().name, QStringLiteral("Night"));

    // Text that is no number keeps the size; the field shows it again when left.
    form().sizeField()->selectAll();
    QTest::keyClicks(form().sizeField(), QStringLiteral("14"));
    // The field now reads "14x", which is no number, so the draft stays at the 14 parsed before.
    QTest::keyClicks(form().sizeField(), QStringLiteral("x"));
    EXPECT_EQ(draft.fontSize, 14.0);
    // Emitted by hand in place of moving the focus away. The field is then filled from the draft
    // again, which turns "14x" into "14".
    emit form().sizeField()->editingFinished();
    EXPECT_EQ(form().sizeField()->text(), QStringLiteral("14"));
}

// A theme file may name its theme with a direction override: the name field shows it in the order it was
// written, and typing on from there names the draft as shown.
TEST_F(ThemeEditorWindowTest, TheNameFieldShowsAHostileNameInWrittenOrder)
{
    // U+202E forces the text after it to run right to left and U+2066 opens a left-to-right
    // isolate. Both are invisible, and the field must show the name without them.
    putTheme(QStringLiteral("evil.quortheme"), QStringLiteral("evil"), QStringLiteral("Evil\u202Eemeht\u2066 x"));
    library->reload();
    ASSERT_TRUE(catalog().find(QStringLiteral("evil")));
    open(QStringLiteral("evil"));
    ASSERT_EQ(window->editor().draft().id, QStringLiteral("evil"));
    EXPECT_EQ(form().nameField()->text(), QStringLiteral("Evilemeht x"));

    // Moves the cursor to the end without selecting, so the next key appends to the name instead
    // of replacing it.
    form().nameField()->end(false);
    QTest::keyClicks(form().nameField(), QStringLiteral("y"));
    // Typing one letter hands the whole text of the field to the draft, so the direction
    // characters are gone from the name there as well.
    EXPECT_EQ(window->editor().draft().name, QStringLiteral("Evilemeht xy"));
    EXPECT_EQ(form().nameField()->text(), QStringLiteral("Evilemeht xy"));
}

TEST_F(ThemeEditorWindowTest, Picture)
{
    open();
    window->editor().load(QStringLiteral("neon-tokyo"));
    TestLoop::settle(*window);
    Screenshot::expectMatches(window->grab().toImage(), QStringLiteral("theme-editor"));
}

TEST_F(ThemeEditorWindowTest, PictureOfTheForm)
{
    open();
    window->editor().load(QStringLiteral("neon-tokyo"));
    // One changed palette colour and an invalid prompt character bring the custom palette caption
    // and the long warning into the picture.
    window->editor().setAnsi(1, 0xFF0000);
    window->editor().setPromptChar(QStringLiteral("abcd"));
    TestLoop::settle(*window);
    // The name row at the top of the pane, the actions and sections below it.
    const int top = form().nameField()->parentWidget()->mapTo(&form(), QPoint(0, 0)).y() - 40;
    window->formScroller()->verticalScrollBar()->setValue(top);
    // Settles again because scrolling moves and repaints the form, and the picture must show the
    // result.
    TestLoop::settle(*window);
    Screenshot::expectMatches(window->grab().toImage(), QStringLiteral("theme-editor-form"));
}
