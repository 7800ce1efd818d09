/*
 * Drives the settings form and its window with clicks and keystrokes, and checks what is stored,
 * what the widgets show and which callbacks ran. The fixture adds the services the form needs to
 * ThemeViewFixture and answers the consent question and the folder chooser with counting
 * callbacks. Several tests change a value from outside, through the settings, the log or the theme
 * library, to see whether the open form follows. Others build a second form on the same settings
 * to see what was kept. The services are made in SetUp and must outlive the forms, which the tests
 * hold as locals.
 */
#include "ui/settings/SettingsWindow.h"

#include "core/app/UpdaterCenter.h"
#include "core/chat/GrokScreenConsent.h"
#include "core/shell/HazardPolicy.h"
#include "core/term/JackInIntro.h"
#include "core/term/RenderSettings.h"
#include "core/term/SessionLog.h"
#include "core/term/TabStripVisibility.h"
#include "support/LayoutSettle.h"
#include "support/TestLoop.h"
#include "ui/kit/OutlineButton.h"
#include "ui/settings/GrokPrivacySettingsSection.h"
#include "ui/settings/HazardSettingsSection.h"
#include "ui/settings/JackInSettingsSection.h"
#include "ui/settings/PerformanceModRow.h"
#include "ui/settings/PerformanceModsSection.h"
#include "ui/settings/QuorSettingsView.h"
#include "ui/settings/SSHShareSettingsSection.h"
#include "ui/settings/TabsSettingsSection.h"
#include "ui/theme/FavoritesGroupHeader.h"
#include "ui/theme/Screenshot.h"
#include "ui/theme/ThemeEditorList.h"
#include "ui/theme/ThemeListRow.h"
#include "ui/theme/ThemeViewFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// The initialiser runs before main, so the environment for the QApplication is registered before
// the tests start. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// The colour a label was last given through its style sheet, else its palette's text colour.
QColor inkOf(const QWidget* w)
{
    const QString sheet = w->styleSheet();
    // Reads the first rgba( in the sheet: "color: rgba(1, 2, 3, 255)" gives red 1, green 2 and
    // blue 3, and the alpha is ignored. The offset 5 skips the text "rgba(" itself.
    const qsizetype at = sheet.indexOf(QStringLiteral("rgba("));
    if (at < 0)
        return w->palette().color(QPalette::WindowText);
    const QStringList parts = sheet.mid(at + 5, sheet.indexOf(u')', at) - at - 5).split(u',');
    return QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
}

// Adds a session log, an updater and render settings to the theme fixture. They are pointers
// because they are built in SetUp from the base's defaults; the counters record how often the form
// called back.
class SettingsWindowTest : public ThemeViewFixture {
protected:
    std::unique_ptr<SessionLog> log;
    std::unique_ptr<UpdaterCenter> updater;
    std::unique_ptr<RenderSettings> render;
    int hazardUpdates = 0;
    int consentQuestions = 0;
    bool consentAnswer = false;
    int folderChoosers = 0;

    void SetUp() override
    {
        ThemeViewFixture::SetUp();
        themes->setThemeID(QStringLiteral("neon-tokyo"));
        SessionLog::Environment environment;
        environment.loginName = [] { return QStringLiteral("ada"); };
        environment.localHost = [] { return QStringLiteral("box"); };
        // The source provider is empty: these tests switch the log on and off but have no tab to
        // record.
        log = std::make_unique<SessionLog>(*defaults, opener, SessionLog::SourceProvider{}, environment);
        updater = std::make_unique<UpdaterCenter>(UpdateFeed::Config{}, *defaults);
        render = std::make_unique<RenderSettings>(*defaults);
    }

    void TearDown() override
    {
        // The log is stopped, and the three objects that were given defaults are released, before
        // the base fixture is torn down.
        if (log)
            log->stop();
        render.reset();
        updater.reset();
        log.reset();
        ThemeViewFixture::TearDown();
    }

    // The callbacks capture this, so a form built from the result must be gone before the fixture
    // is.
    QuorSettingsView::Services services()
    {
        QuorSettingsView::Services s{*themes, *defaults, *log, *library, *favs, *updater, *render, *shell};
        s.themeActions = actions.get();
        // Counts the update and still forwards it to shell with the current catalog, so that
        // counting does not cut off the real handling.
        s.hazardChanged = [this] {
            ++hazardUpdates;
            shell->hazardChanged(library->catalog());
        };
        s.askConsent = [this](QWidget*) {
            ++consentQuestions;
            return consentAnswer;
        };
        s.chooseLogFolder = [this](QWidget*) { ++folderChoosers; };
        // The first name fits none of the default patterns and the second fits *prod*, so the
        // expected MATCHES shows that one fitting name is enough.
        s.machineNames = std::pair{QStringLiteral("Ada's Workstation"), QStringLiteral("web-prod-3")};
        return s;
    }
    std::unique_ptr<QuorSettingsView> view() { return std::make_unique<QuorSettingsView>(services()); }

    // A file that is absent or cannot be read gives an empty string. The tests expect the switch
    // on the first line and the cleaned patterns on the second, joined by commas without spaces.
    QString hazardFile() const
    {
        QFile file(ShellSetup::stateFolder() + u'/' + HazardPolicy::stateFileName);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    CyberTheme theme() const { return themes->theme(); }
};

} // namespace

TEST_F(SettingsWindowTest, ElevenSectionsUnderTheirHeadersInOrder)
{
    const auto v = view();
    EXPECT_EQ(v->size(), QSize(560, 560));
    const QList<QWidget*> sections = v->sections();
    // Sections and headers are compared by index below, so a new section needs its header at the
    // same place in QuorSettingsView::headers and a higher number here.
    ASSERT_EQ(sections.size(), 11);
    for (int i = 0; i < sections.size(); ++i) {
        const QList<QLabel*> labels = sections[i]->findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        // The first label found in a section is taken as its header, so a section has to create
        // its header before its other labels.
        EXPECT_EQ(labels.first()->text(), QuorSettingsView::headers[i]);
        EXPECT_EQ(inkOf(labels.first()), theme().primaryColor()) << QuorSettingsView::headers[i].toStdString();
    }
    ASSERT_EQ(v->performance()->rows().size(), 1);
    EXPECT_EQ(v->performance()->rows()[0]->toggle()->text(), "Idle-Zero Mode");
}

TEST_F(SettingsWindowTest, SwitchesStoreTheirKeysAtOnceAndAFreshFormShowsThem)
{
    // A switch to test: the settings key it stores, the value it shows while that key is missing,
    // and how to find it in a form. The last is a function because each case looks the switch up
    // in two different forms.
    struct Case {
        const char* name;
        QString key;
        bool fallback;
        std::function<QCheckBox*(QuorSettingsView&)> toggle;
    };
    const Case cases[] = {
        {"jack-in", JackInIntro::enabledKey, false, [](QuorSettingsView& v) { return v.appearance()->toggle(); }},
        {"ssh", QStringLiteral("sshShareLogin"), true, [](QuorSettingsView& v) { return v.ssh()->toggle(); }},
        {"tabs", TabStripVisibility::alwaysKey, false, [](QuorSettingsView& v) { return v.tabs()->toggle(); }},
        {"idle-zero", QStringLiteral("perfIdleZero"), true,
         [](QuorSettingsView& v) { return v.performance()->rows()[0]->toggle(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->remove(c.key);
        {
            const auto v = view();
            QCheckBox* toggle = c.toggle(*v);
            EXPECT_EQ(toggle->isChecked(), c.fallback);
            EXPECT_FALSE(defaults->contains(c.key)); // showing writes nothing
            toggle->click();
            EXPECT_EQ(defaults->object(c.key), QVariant(!c.fallback));
            EXPECT_EQ(toggle->isChecked(), !c.fallback);
            defaults->set(c.key, c.fallback); // changed elsewhere: the switch follows
            EXPECT_EQ(toggle->isChecked(), c.fallback);
            // Ends on the opposite of the fallback, so a new form that ignored the settings and
            // showed the fallback would fail the check below.
            defaults->set(c.key, !c.fallback);
        }
        const auto fresh = view();
        EXPECT_EQ(c.toggle(*fresh)->isChecked(), !c.fallback);
    }
}

TEST_F(SettingsWindowTest, SwitchStatusLinesAndColours)
{
    const auto v = view();
    // No key is stored yet, so ssh sharing shows its fallback ON, and the jack-in further down its
    // fallback OFF.
    EXPECT_EQ(v->ssh()->statusLine()->text(), "\u25CF ON \u2014 reconnect ssh sessions to share them");
    EXPECT_EQ(inkOf(v->ssh()->statusLine()), theme().okColor());
    v->ssh()->toggle()->click();
    EXPECT_EQ(v->ssh()->statusLine()->text(), "\u25CF OFF");
    EXPECT_EQ(inkOf(v->ssh()->statusLine()), theme().alertColor());
    defaults->set(QStringLiteral("sshShareLogin"), true); // changed elsewhere
    EXPECT_EQ(v->ssh()->statusLine()->text(), "\u25CF ON \u2014 reconnect ssh sessions to share them");

    JackInSettingsSection* jack = v->appearance();
    EXPECT_EQ(jack->statusLine()->text(), "\u25CF OFF");
    // OFF has the muted colour here but the alert colour for ssh sharing, so the two status lines
    // cannot share one colour rule.
    EXPECT_EQ(inkOf(jack->statusLine()), theme().mutedColor());
    EXPECT_FALSE(jack->handleField()->isEnabled());
    jack->toggle()->click();
    EXPECT_EQ(jack->statusLine()->text(), "\u25CF ON");
    EXPECT_EQ(inkOf(jack->statusLine()), theme().okColor());
    EXPECT_TRUE(jack->handleField()->isEnabled());
}

TEST_F(SettingsWindowTest, HandleIsStoredOnEveryKeystrokeAsTyped)
{
    defaults->set(JackInIntro::enabledKey, true);
    {
        const auto v = view();
        QLineEdit* field = v->appearance()->handleField();
        EXPECT_EQ(field->placeholderText(), "optional \u2014 e.g. neo");
        EXPECT_TRUE(v->appearance()->explanation()->text().contains("welcome back, your login name \u2014"));
        // The settings are read right after these two keys, with no Return and no change of focus,
        // to show that typing alone saves.
        QTest::keyClicks(field, QStringLiteral("ne"));
        EXPECT_EQ(defaults->string(JackInIntro::handleKey), "ne");
        QTest::keyClicks(field, QStringLiteral("o  "));
        EXPECT_EQ(defaults->string(JackInIntro::handleKey), "neo  "); // cleaned only when the intro greets
        EXPECT_TRUE(v->appearance()->explanation()->text().contains("welcome back, \"neo\" \u2014"));
    }
    const auto fresh = view();
    EXPECT_EQ(fresh->appearance()->handleField()->text(), "neo  ");
    // Blanks alone count as no handle, so the sample greeting goes back to the login name. The
    // open form has to notice this change made in the settings.
    defaults->set(JackInIntro::handleKey, QStringLiteral("   "));
    EXPECT_TRUE(fresh->appearance()->explanation()->text().contains("welcome back, your login name \u2014"));
}

TEST_F(SettingsWindowTest, HazardSwitchAppliesAtOncePatternsOnlyOnReturn)
{
    const auto v = view();
    HazardSettingsSection* hazard = v->hazard();
    EXPECT_FALSE(hazard->toggle()->isChecked());
    EXPECT_EQ(hazard->patternsField()->text(), HazardPolicy::defaultPatterns);
    EXPECT_EQ(hazard->patternsField()->placeholderText(), HazardPolicy::defaultPatterns);
    EXPECT_EQ(hazardUpdates, 0); // the first display writes nothing and calls nothing
    EXPECT_FALSE(defaults->contains(HazardPolicy::autoKey));
    EXPECT_TRUE(hazard->explanation()->text().contains("Active: *prod*, *prd*, *live*. This computer (Ada's "
                                                       "Workstation / web-prod-3) MATCHES."));

    hazard->toggle()->click();
    EXPECT_EQ(defaults->object(HazardPolicy::autoKey), QVariant(true));
    EXPECT_EQ(hazardUpdates, 1);
    // The file gets the patterns in force, here the defaults, although no patterns are stored in
    // the settings yet.
    EXPECT_EQ(hazardFile(), "on\n*prod*,*prd*,*live*\n");

    QLineEdit* field = hazard->patternsField();
    field->selectAll();
    // The $ is dropped from the patterns in force, so bad$name acts as badname, while the settings
    // later keep the text as typed. The explanation already previews the cleaned list before
    // Return is pressed.
    QTest::keyClicks(field, QStringLiteral("db-*, bad$name"));
    EXPECT_FALSE(defaults->contains(HazardPolicy::patternsKey)); // typing alone stores nothing
    EXPECT_EQ(hazardUpdates, 1);
    EXPECT_TRUE(hazard->explanation()->text().contains("Active: db-*, badname. This computer (Ada's Workstation / "
                                                       "web-prod-3) does not match."));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(defaults->string(HazardPolicy::patternsKey), "db-*, bad$name");
    EXPECT_EQ(hazardUpdates, 2);
    EXPECT_EQ(hazardFile(), "on\ndb-*,badname\n");

    struct Case {
        QString typed;
    };
    // Neither an empty field nor patterns made of wildcards alone leave a usable pattern, as a
    // lone * would fit whatever the computer is called. The explanation then says root only, yet
    // the typed text is stored unchanged.
    for (const Case& c : {Case{QString()}, Case{QStringLiteral("*, ?")}}) {
        field->selectAll();
        // Deletes the old text explicitly, because typing the empty string of the first case would
        // leave the selection in place.
        field->del();
        QTest::keyClicks(field, c.typed);
        EXPECT_TRUE(hazard->explanation()->text().contains("Active: root only.")) << c.typed.toStdString();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(defaults->string(HazardPolicy::patternsKey), c.typed);
    }

    const auto fresh = view();
    EXPECT_TRUE(fresh->hazard()->toggle()->isChecked());
    EXPECT_EQ(fresh->hazard()->patternsField()->text(), "*, ?");
    defaults->set(HazardPolicy::autoKey, false); // elsewhere, while on screen: shown next time
    EXPECT_TRUE(fresh->hazard()->toggle()->isChecked());
}

TEST_F(SettingsWindowTest, ScreenSharingIsOnlyTurnedOnAfterConsent)
{
    const auto v = view();
    GrokPrivacySettingsSection* grok = v->grok();
    // Switch, text and colour are checked together, so they cannot disagree. OFF has the ok colour
    // here and ON the alert colour, the reverse of ssh sharing.
    const auto expectOff = [&] {
        EXPECT_FALSE(grok->toggle()->isChecked());
        EXPECT_EQ(grok->statusLine()->text(), "\u25CF OFF \u2014 screen never leaves this computer");
        EXPECT_EQ(inkOf(grok->statusLine()), theme().okColor());
    };
    expectOff();

    consentAnswer = false;
    grok->toggle()->click();
    expectOff(); // no sharing while the question waits
    // The answer may arrive after click() has returned, so the counter and the settings are read
    // once askingConsent() is over.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !grok->askingConsent(); }));
    EXPECT_EQ(consentQuestions, 1);
    // A refusal leaves the key unset, unlike switching off later, which stores false.
    EXPECT_FALSE(defaults->contains(GrokScreenConsent::screenContextKey));
    expectOff();

    consentAnswer = true;
    grok->toggle()->click();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !grok->askingConsent(); }));
    EXPECT_EQ(consentQuestions, 2);
    EXPECT_EQ(defaults->object(GrokScreenConsent::screenContextKey), QVariant(true));
    EXPECT_TRUE(grok->toggle()->isChecked());
    EXPECT_EQ(grok->statusLine()->text(), "\u25CF ON \u2014 screen is sent to xAI with every question");
    EXPECT_EQ(inkOf(grok->statusLine()), theme().alertColor());

    grok->toggle()->click(); // off never asks
    EXPECT_EQ(defaults->object(GrokScreenConsent::screenContextKey), QVariant(false));
    EXPECT_EQ(consentQuestions, 2);
    expectOff();
}

TEST_F(SettingsWindowTest, ConsentAlertCancelsOnReturnAndSharesOnlyOnItsButton)
{
    GrokPrivacySettingsSection grok(theme(), *defaults); // the program's own alert
    grok.show();
    // A way to answer the open alert, and whether sharing must be on afterwards.
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> answer;
        bool shared;
    };
    const Case cases[] = {
        {"Return on the share button",
         [](QMessageBox* box) {
             // Puts the focus on the share button first, the hardest case for the rule: Return
             // must still cancel. If no child has the focus, the box itself gets the key.
             for (QPushButton* b : box->findChildren<QPushButton*>())
                 if (b->text() == GrokScreenConsent::confirmButton)
                     b->setFocus();
             QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
         },
         false},
        {"Cancel",
         [](QMessageBox* box) {
             for (QPushButton* b : box->findChildren<QPushButton*>())
                 if (b->text() == GrokScreenConsent::cancelButton)
                     b->click();
         },
         false},
        {"Share Screen with xAI",
         [](QMessageBox* box) {
             for (QPushButton* b : box->findChildren<QPushButton*>())
                 if (b->text() == GrokScreenConsent::confirmButton)
                     b->click();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->set(GrokScreenConsent::screenContextKey, false);
        QString title;
        // Answers from the alert's own modal loop, once the alert is up.
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The alert may not be up at the first tick; the timer then simply tries again 10 ms
            // later.
            if (!box || !box->isVisible())
                return;
            // Stopped before answering, because answering can process events and another tick
            // would then answer a second time.
            answerer.stop();
            // Copied before the answer, as the box may be gone once it is closed.
            title = box->text();
            c.answer(box);
        });
        answerer.start();
        grok.toggle()->click();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !grok.askingConsent(); }, 10000));
        EXPECT_EQ(title, "Share your terminal screen with xAI?");
        EXPECT_EQ(defaults->boolValue(GrokScreenConsent::screenContextKey), c.shared);
        EXPECT_EQ(grok.toggle()->isChecked(), c.shared);
    }
    EXPECT_FALSE(GrokScreenConsent::alertGuard().presenting);
}

TEST_F(SettingsWindowTest, LoggingFollowsTheSessionLog)
{
    const auto v = view();
    EXPECT_EQ(v->logFolderText(), SessionLog::defaultFolder());
    EXPECT_FALSE(v->useDefaultButton()->isEnabled());
    EXPECT_EQ(v->useDefaultButton()->title(), "Use Default (~/Documents/QuorTerm/Logs)");

    const QString chosen = root.filePath(QStringLiteral("logs"));
    log->useFolder(chosen);
    EXPECT_EQ(v->logFolderText(), chosen);
    EXPECT_TRUE(v->useDefaultButton()->isEnabled());

    // The chooser is the fixture's counting callback, so no dialog opens and the folder stays as
    // it was.
    v->chooseFolderButton()->click();
    EXPECT_EQ(folderChoosers, 1);
    v->openFolderButton()->click();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(chosen));

    EXPECT_EQ(v->loggingButton()->title(), "Start Logging");
    // The colour stands for the state, not for the action in the title: alert while logging is
    // off, ok while it runs.
    EXPECT_EQ(v->loggingButton()->color(), theme().alertColor());
    v->loggingButton()->click();
    EXPECT_TRUE(log->enabled());
    EXPECT_EQ(v->loggingButton()->title(), "Stop Logging");
    EXPECT_EQ(v->loggingButton()->color(), theme().okColor());
    EXPECT_TRUE(QFileInfo::exists(log->currentPath()));
    v->loggingButton()->click();
    EXPECT_FALSE(log->enabled());
    EXPECT_EQ(v->loggingButton()->title(), "Start Logging");

    v->useDefaultButton()->click();
    // Going back to the default removes the key instead of storing the default path, so a missing
    // key is what means "default".
    EXPECT_FALSE(defaults->contains(SessionLog::folderKey));
    EXPECT_EQ(v->logFolderText(), SessionLog::defaultFolder());
    EXPECT_FALSE(v->useDefaultButton()->isEnabled());
}

TEST_F(SettingsWindowTest, ThemeListFavouritesFirstEachThemeOnce)
{
    const auto v = view();
    // Flattens the list into text in display order, with headers in square brackets to tell them
    // from theme ids.
    const auto names = [&] {
        QStringList out;
        for (QWidget* item : v->themeList()->items())
            if (auto* header = qobject_cast<FavoritesGroupHeader*>(item))
                out << "[" + header->title() + "]";
            else if (auto* row = qobject_cast<ThemeListRow*>(item))
                out << row->theme().id;
        return out;
    };
    QStringList all;
    for (const CyberTheme& t : catalog().all())
        all << t.id;
    EXPECT_EQ(names(), all); // no favourites: no headers

    // With theme 5 as the favourite, the list must read [FAVORITES], that id, [ALL THEMES], then
    // the other ids in catalog order, so the favourite is not repeated.
    favs->set(all[5], Favorites::Kind::theme, true);
    QStringList expected{"[FAVORITES]", all[5], "[ALL THEMES]"};
    for (const QString& id : all)
        if (id != all[5])
            expected << id;
    EXPECT_EQ(names(), expected);

    for (ThemeListRow* row : v->themeList()->rows())
        EXPECT_EQ(row->isActive(), row->theme().id == "neon-tokyo");
    ThemeListRow* other = v->themeList()->rows().last();
    // The id is copied before the click, since choosing a theme may rebuild the rows and leave
    // other dangling.
    const QString otherID = other->theme().id;
    other->rowButton()->click();
    EXPECT_EQ(themes->themeID(), otherID);
    EXPECT_EQ(v->currentThemeLabel()->text(), themes->theme().name);
}

TEST_F(SettingsWindowTest, EditedBuiltInsCanBeRestored)
{
    const auto v = view();
    EXPECT_EQ(v->currentThemeLabel()->text(), theme().name);
    EXPECT_FALSE(v->restoreButton()->isEnabled());
    EXPECT_FALSE(v->restoreAllButton()->isEnabled());
    EXPECT_EQ(v->modifiedLine()->text(), "No built-in themes modified.");

    // Both edits start from a shipped theme and keep its id, which is what makes them overrides of
    // a built-in and not new themes.
    CyberTheme edited = *ThemeCatalog::original(QStringLiteral("neon-tokyo"));
    edited.primary = 0x123456;
    ASSERT_TRUE(library->saveOverride(edited));
    CyberTheme other = ThemeCatalog::originals().at(1);
    // The second edit must belong to a theme that is not current, so that restoring the current
    // one leaves something behind.
    ASSERT_NE(other.id, "neon-tokyo");
    other.primary = 0x654321;
    ASSERT_TRUE(library->saveOverride(other));
    QStringList shipped{ThemeCatalog::original("neon-tokyo")->name, ThemeCatalog::originals().at(1).name};
    // The line must list the names alphabetically, whatever the order in which the edits were
    // saved.
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(v->currentThemeLabel()->text(), theme().name + "  \u25CF modified");
    EXPECT_EQ(inkOf(v->currentThemeLabel()), theme().primaryColor());
    EXPECT_TRUE(v->restoreButton()->isEnabled());
    EXPECT_TRUE(v->restoreAllButton()->isEnabled());
    EXPECT_EQ(v->modifiedLine()->text(), "Modified: " + shipped.join(", "));

    dialogs.answers = {0}; // confirm
    v->restoreButton()->click();
    ASSERT_TRUE(TestLoop::waitUntil([this] { return !catalog().isModified(QStringLiteral("neon-tokyo")); }));
    EXPECT_FALSE(v->restoreButton()->isEnabled());
    EXPECT_EQ(v->currentThemeLabel()->text(), theme().name);
    // The other theme is still modified, so restoring all of them stays possible.
    EXPECT_TRUE(v->restoreAllButton()->isEnabled());

    // A user theme current: nothing to restore for it.
    putTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    library->reload();
    themes->setThemeID(QStringLiteral("mine"));
    EXPECT_EQ(v->currentThemeLabel()->text(), "Mine");
    EXPECT_FALSE(v->restoreButton()->isEnabled());

    dialogs.answers = {0};
    v->restoreAllButton()->click();
    ASSERT_TRUE(TestLoop::waitUntil([this] { return catalog().overrides().isEmpty(); }));
    EXPECT_FALSE(v->restoreAllButton()->isEnabled());
    EXPECT_EQ(v->modifiedLine()->text(), "No built-in themes modified.");
}

TEST_F(SettingsWindowTest, OneWindowRaisedWhenOpenedAgain)
{
    // Turns null when the window is deleted, which is how the test tells a closed window from a
    // hidden one.
    QPointer<SettingsWindow> kept;
    SettingsWindow* first = SettingsWindow::openOrRaise(kept, services());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "QuorTerm Settings");
    EXPECT_EQ(first->size(), QSize(560, 560));
    EXPECT_TRUE(first->isVisible());
    // Resizable down to a sensible minimum, larger at will.
    EXPECT_EQ(first->minimumSize(), QSize(SettingsWindow::minimumWidth, SettingsWindow::minimumHeight));
    EXPECT_GT(first->maximumWidth(), 2000);
    first->resize(900, 700);
    EXPECT_EQ(first->size(), QSize(900, 700));
    EXPECT_EQ(first->view()->size(), QSize(900, 700));
    first->resize(100, 100);
    EXPECT_EQ(first->size(), QSize(SettingsWindow::minimumWidth, SettingsWindow::minimumHeight));
    // Hidden but not closed: the next open must bring back this same window instead of making
    // another.
    first->hide();
    EXPECT_EQ(SettingsWindow::openOrRaise(kept, services()), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(kept, first);
    first->close(); // closing deletes it; the next open makes a new one
    ASSERT_TRUE(TestLoop::waitUntil([&] { return kept == nullptr; }));

    // Escape closes it, wherever the keyboard is inside it.
    SettingsWindow* again = SettingsWindow::openOrRaise(kept, services());
    // The window must be active before the key is sent. Escape then goes to the focused child, so
    // the window has to react to a key that arrived at a widget inside it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(again, TestLoop::windowWaitMs));
    QTest::keyClick(again->focusWidget() ? again->focusWidget() : again, Qt::Key_Escape);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return kept == nullptr; }));
}

TEST_F(SettingsWindowTest, Screenshot)
{
    // A fixed path, because the default folder depends on the user's home and the picture would
    // differ between machines.
    defaults->set(SessionLog::folderKey, QStringLiteral("/home/ada/Documents/QuorTerm/Logs"));
    // The key was written straight to the settings, so the log is told that its folder changed
    // before the form is built.
    log->folderChanged();
    favs->set(QStringLiteral("synthwave"), Favorites::Kind::theme, true);
    SettingsWindow window(view().release());
    window.show();
    TestLoop::settle(window);
    Screenshot::expectMatches(window.grab().toImage(), QStringLiteral("settings-window"), QStringLiteral("ui-app"));
    // The window shows the part of the form that fits into it. This inner widget holds the
    // scrolled content at full height, so the second picture also covers the sections further
    // down.
    QWidget* form = window.view()->widget();
    Screenshot::expectMatches(form->grab().toImage(), QStringLiteral("settings-form"), QStringLiteral("ui-app"));
}
