// The slot settings editor's window: typing, Save with messages, secrets kept out of the slot, Remove,
// option chips, the host menu, the chooser and closing.
#include "ui/drawer/SlotSettingsEditor.h"

#include "PanelTestSupport.h"
#include "core/base/Keychain.h"
#include "core/shell/FakeKeychainStore.h"
#include "ui/drawer/OptionChips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Qt needs a QApplication before the first widget, so the environment is registered while globals
// are initialised, before the tests run. GoogleTest owns and deletes it; the pointer exists just
// to make the call happen.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Opens the editor on a drawer model with a fake keychain and a host list the tests can change.
// keychain's initialiser copies keyring, so keyring must be declared first.
struct EditorFixture : PanelTest::DrawerWorld {
    std::shared_ptr<FakeKeychainStore> keyring = std::make_shared<FakeKeychainStore>();
    // The factory ignores the name it is given and hands back one shared store, so what the editor
    // saves can be read from keyring->items.
    Keychain keychain{{.legacy = [store = keyring](const QString&) { return store; }, .modern = {}}};
    QStringList sshHosts;
    std::unique_ptr<SlotSettingsEditor> editor;

    void TearDown() override
    {
        // The editor was built on *drawer, so it goes before the base fixture takes its own state
        // down.
        editor.reset();
        DrawerWorld::TearDown();
    }

    // Shows a fresh editor for a zero-based slot. Calling it again destroys the previous editor,
    // so widget pointers taken from that one must be fetched again.
    SlotSettingsEditor& open(int slot)
    {
        SlotSettingsForm::Environment env;
        env.keychain = &keychain;
        env.sshHosts = [this] { return sshHosts; };
        // Nothing here may reach a real service.
        env.geoHosts = GeoLookup::Hosts{QUrl("http://127.0.0.1:9"), QUrl("http://127.0.0.1:9")};
        editor = std::make_unique<SlotSettingsEditor>(PanelTest::theme(), *drawer, slot, closer(), std::move(env));
        editor->show();
        QApplication::processEvents();
        return *editor;
    }

    WidgetConfig configOf(int slot) const { return drawer->slotList().at(slot).config; }

    static void click(QAbstractButton* button)
    {
        // A null button records a failure but returns just from this helper; the calling test goes
        // on.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
};

} // namespace

TEST_F(EditorFixture, SaveShowsTheMessagesAndStoresNothing)
{
    makeWith({WidgetSlot(WidgetKind(u"stats"), false, {{"connections", "2"}})});
    open(0);
    EXPECT_FALSE(editor->errorsLabel()->isVisible());
    EXPECT_EQ(editor->input("connections")->text(), "2");
    // 12 lies above the 0.5–10 range named in the field's label, so Save must refuse it.
    QTest::keyClicks(editor->input("refresh"), "12");
    click(editor->saveButton());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(editor->errorsLabel()->isVisible());
    EXPECT_TRUE(editor->errorsLabel()->text().startsWith("\u26A0\uFE0E Refresh every (seconds, 0.5–10): "))
        << editor->errorsLabel()->text().toStdString();
    // The slot is exactly as it was before the refused Save, with no refresh entry beside
    // connections.
    EXPECT_EQ(configOf(0), (WidgetConfig{{"connections", "2"}}));

    // Typing does not clear the message; a good Save stores and closes.
    editor->input("refresh")->clear();
    // Key clicks insert at the cursor, so without the clear above the field would hold 122 and be
    // refused again.
    QTest::keyClicks(editor->input("refresh"), "2");
    EXPECT_TRUE(editor->errorsLabel()->isVisible());
    click(editor->saveButton());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(configOf(0), (WidgetConfig{{"connections", "2"}, {"refresh", "2"}}));
}

TEST_F(EditorFixture, ReturnInATextFieldSaves)
{
    makeWith({WidgetSlot(WidgetKind(u"grok"))});
    open(0);
    QTest::keyClicks(editor->input("model"), "grok-4-fast");
    QTest::keyClick(editor->input("model"), Qt::Key_Return);
    EXPECT_EQ(closes, 1);
    // The whole map is compared: the blank apiKey field of the same form leaves no entry behind.
    EXPECT_EQ(configOf(0), (WidgetConfig{{"model", "grok-4-fast"}}));
}

TEST_F(EditorFixture, ASecretGoesToTheKeyringAndNeverIntoTheSlot)
{
    makeWith({WidgetSlot(WidgetKind(u"grok"))});
    open(0);
    QLineEdit* apiKey = editor->input("apiKey");
    ASSERT_NE(apiKey, nullptr);
    EXPECT_EQ(apiKey->echoMode(), QLineEdit::Password);
    EXPECT_EQ(apiKey->placeholderText(), "xai-…");
    EXPECT_FALSE(editor->removeButton("apiKey")->isVisible());
    // The spaces at both ends are deliberate: the stored value must come out trimmed, as
    // xai-typed.
    QTest::keyClicks(apiKey, " xai-typed ");
    click(editor->saveButton());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(keyring->items.value("xai-api-key"), "xai-typed");
    EXPECT_FALSE(configOf(0).contains("apiKey"));

    // Opened again: the field is empty, says a key is saved, and Remove deletes it.
    open(0);
    EXPECT_EQ(editor->input("apiKey")->text(), "");
    EXPECT_EQ(editor->input("apiKey")->placeholderText(), "•••••••• saved in the keyring (type to replace)");
    ASSERT_TRUE(editor->removeButton("apiKey")->isVisible());
    // Remove works at once, without Save: the keyring is empty right after the click, and closes
    // stays at the 1 left by the first Save.
    click(editor->removeButton("apiKey"));
    EXPECT_TRUE(keyring->items.isEmpty());
    EXPECT_FALSE(editor->removeButton("apiKey")->isVisible());
    EXPECT_EQ(editor->input("apiKey")->placeholderText(), "xai-…");
    EXPECT_EQ(closes, 1);
}

TEST_F(EditorFixture, OptionChipsPickAndClearTheirMessage)
{
    makeWith({WidgetSlot(WidgetKind(u"stats"), false, {{"network", "sometimes"}})});
    open(0);
    OptionChips* chips = editor->chips("network");
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips->selected(), "on"); // not an option: the default shows as chosen
    // The chip shows "on", but the slot still holds "sometimes". Save reports that instead of
    // quietly storing the default.
    click(editor->saveButton());
    ASSERT_TRUE(editor->form().errors().contains("network"));
    // Picking a chip clears the field's message right away, unlike typing in a text field; with no
    // other message left, the label hides too.
    click(chips->chip("off"));
    EXPECT_EQ(chips->selected(), "off");
    EXPECT_FALSE(editor->form().errors().contains("network"));
    EXPECT_FALSE(editor->errorsLabel()->isVisible());
    click(editor->saveButton());
    EXPECT_EQ(configOf(0), (WidgetConfig{{"network", "off"}}));
}

TEST_F(EditorFixture, BusyStyleChipsShowTitles)
{
    makeWith({WidgetSlot(WidgetKind(u"busy"), false, {{"style", "cracker"}})});
    open(0);
    ASSERT_NE(editor->chips("style"), nullptr);
    EXPECT_EQ(editor->chips("style")->chip("cracker")->text(), "Password Cracker");
    EXPECT_EQ(editor->chips("style")->selected(), "cracker");
}

TEST_F(EditorFixture, TheHostMenuOffersTheSshAliases)
{
    makeWith({WidgetSlot(WidgetKind(u"sshstats"))});
    open(0);
    QMenu* menu = editor->hostMenu("host")->menu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "No hosts in ~/.ssh/config");
    EXPECT_FALSE(menu->actions()[0]->isEnabled());

    sshHosts = {"homelab", "nas"};
    open(0);
    menu = editor->hostMenu("host")->menu();
    ASSERT_EQ(menu->actions().size(), 2);
    // Menu order follows sshHosts, so index 1 is nas. trigger() fires the action without popping
    // the menu up.
    menu->actions()[1]->trigger();
    EXPECT_EQ(editor->input("host")->text(), "nas");
}

TEST_F(EditorFixture, ChooseFillsThePathAndCancellingChangesNothing)
{
    makeWith({WidgetSlot(WidgetKind(u"netmap"))});
    open(0);
    std::optional<QString> answer = QStringLiteral("/home/user/Home.topolyx");
    // Starts as true, so the false seen after the click proves the chooser was called.
    bool askedForFolder = true;
    // Stands in for the file dialog and holds answer by reference, so emptying answer later turns
    // the second click into a cancel.
    editor->setPathChooser([&](QWidget*, bool folder) {
        askedForFolder = folder;
        return answer;
    });
    click(editor->chooseButton("project"));
    EXPECT_FALSE(askedForFolder);
    EXPECT_EQ(editor->input("project")->text(), "/home/user/Home.topolyx");
    answer.reset();
    click(editor->chooseButton("project"));
    EXPECT_EQ(editor->input("project")->text(), "/home/user/Home.topolyx");
}

TEST_F(EditorFixture, ABlankLookUpAsksForAPlace)
{
    makeWith({WidgetSlot(WidgetKind(u"weather"))});
    open(0);
    EXPECT_FALSE(editor->statusLabel()->isVisible());
    click(editor->lookUpButton());
    EXPECT_TRUE(editor->statusLabel()->isVisible());
    EXPECT_EQ(editor->statusLabel()->text(), "Type a US ZIP code (e.g. 80202) or a city name first");
}

TEST_F(EditorFixture, EscapeAndCancelCloseWithoutSaving)
{
    makeWith({WidgetSlot(WidgetKind(u"grok"))});
    open(0);
    QTest::keyClicks(editor->input("model"), "grok-x");
    QTest::keyClick(editor->input("model"), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    // Closing is just a callback here: the editor still exists after Escape, so Cancel can be
    // tried on it and brings the count to 2.
    click(editor->cancelButton());
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(configOf(0).isEmpty());
}

TEST_F(EditorFixture, AKindWithoutSettingsSaysSo)
{
    makeWith({WidgetSlot(WidgetKind(u"hex"), false, {{"old", "kept"}})});
    open(0);
    const QList<QLabel*> labels = editor->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* label) { return label->text() == "This widget has no settings."; }));
    click(editor->saveButton());
    EXPECT_EQ(closes, 1);
    // The form has no field for "old", yet Save must not drop an entry it does not know.
    EXPECT_EQ(configOf(0), (WidgetConfig{{"old", "kept"}}));
}

TEST_F(EditorFixture, ThePanelFitsTheAreaItFloatsOver)
{
    makeWith({WidgetSlot(WidgetKind(u"weather"))});
    open(0);
    editor->fitTo(QSize(1000, 300));
    // In an area 1000 wide the panel stops at 560; in one 400 wide it takes 376, leaving 24 in all
    // at the sides. A height of 300 must leave at least 40.
    EXPECT_EQ(editor->body()->width(), 560);
    EXPECT_LE(editor->body()->height(), 260);
    editor->fitTo(QSize(400, 900));
    EXPECT_EQ(editor->body()->width(), 376);
}

TEST_F(EditorFixture, InAShortAreaTheFormScrollsToSaveAndCancel)
{
    makeWith({WidgetSlot(WidgetKind(u"irc"))});
    open(0);
    editor->fitTo(QSize(700, 300));
    QApplication::processEvents();
    auto* scroll = editor->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // Scrolls to Save alone; the loop then demands that Cancel came into view with it.
    scroll->ensureWidgetVisible(editor->saveButton());
    // Each button's rectangle is moved into viewport coordinates, and contains() needs all of it
    // inside, so a half-cut button fails.
    for (QAbstractButton* button : {editor->cancelButton(), editor->saveButton()})
        EXPECT_TRUE(
            scroll->viewport()->rect().contains(QRect(button->mapTo(scroll->viewport(), QPoint()), button->size())))
            << button->text().toStdString();
    click(editor->saveButton());
    EXPECT_EQ(closes, 1);
}
