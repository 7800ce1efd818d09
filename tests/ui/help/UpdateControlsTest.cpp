/*
 * Runs the settings section, the menu item and the automatic-check question against an
 * UpdaterCenter that reads a feed from a test server. The section and the menu item share one
 * center, so a check started from either disables both and its result reaches the status line as
 * well as a message box. The server's answer has to be set before a check starts. Results arrive
 * through the event loop, so the tests poll for a visible box by its object name, then read its
 * text, colours and buttons.
 */
#include "core/app/UpdaterCenter.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "support/TestLoop.h"
#include "support/UpdateFeedServer.h"
#include "ui/help/CheckForUpdatesMenuItem.h"
#include "ui/help/UpdateAlert.h"
#include "ui/settings/UpdateSettingsSection.h"
#include "ui/term/support/ShellTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Widgets cannot be created without a QApplication, so its environment is registered during static
// initialisation, ahead of the first test.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Stands in for the browser. QDesktopServices calls the slot by its name as a string, so the class
// needs Q_OBJECT, the moc include at the end of the file, and a slot that keeps the name open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Builds the start of a style sheet colour and leaves the alpha open: red 0, green 200, blue 25
// gives "rgba(0, 200, 25,". The closing comma matters, because without it blue 25 would also match
// blue 255.
QString css(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3,").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Skips boxes that are closed but not yet deleted. Null means none is showing, which lets callers
// use this as a polling condition.
QMessageBox* openBox(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return qobject_cast<QMessageBox*>(w);
    return nullptr;
}

// Needs the exact button text. Null is a valid answer: the failed-check test uses it to show that
// no download is offered.
QAbstractButton* buttonTitled(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == title)
            return b;
    return nullptr;
}

struct UpdateControlsFixture : ::testing::Test {
    // The settings file, the signer and the server all take their path from this folder, so it has
    // to be built before them and destroyed after them.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    UpdateFeedServer::Signer signer{dir.path()};
    UpdateFeedServer::Server server{dir.path()};
    CyberTheme theme = ThemeCatalog::originals().front();
    ShellTest::FakeActivation activation;

    // Closes boxes a test left open and delivers the deletions this may have posted, so that
    // openBox in the next test cannot find an old result.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST(UpdateSettingsSection, StatusLineRules)
{
    const CyberTheme theme = ThemeCatalog::originals().front();
    using S = UpdaterCenter::Status;
    struct Case {
        const char* name;
        // A status decides the line by itself, whatever the automatic setting is: the found row
        // has the setting off and still reads as an available update. Only without a status does
        // the line fall back to ON or OFF.
        std::optional<S> status;
        bool autoChecks;
        QString text;
        QColor color;
    };
    // The flag beside a status text picks the colour, true for the ok colour and false for the
    // alert colour. Having automatic checks off also uses the alert colour.
    const Case cases[] = {
        {"found", S{"● Update available: 1.5", true}, false, "● Update available: 1.5", theme.okColor()},
        {"failed", S{UpdaterCenter::unreachableText, false}, true, UpdaterCenter::unreachableText, theme.alertColor()},
        {"rejected", S{UpdaterCenter::badSignatureText, false}, false, UpdaterCenter::badSignatureText,
         theme.alertColor()},
        {"none, on", std::nullopt, true, "● ON — checks about once a day", theme.okColor()},
        {"none, off", std::nullopt, false, "● OFF — checks only when you ask", theme.alertColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateSettingsSection::line(c.status, c.autoChecks, theme),
                  (UpdateSettingsSection::Line{c.text, c.color}));
    }
}

TEST_F(UpdateControlsFixture, WithoutAnUpdaterEverythingIsDisabled)
{
    UpdaterCenter center(server.config({}, "1.4.0"), defaults);
    UpdateSettingsSection section(theme, center);
    CheckForUpdatesMenuItem item(center, activation);
    EXPECT_EQ(item.text(), "Check for Updates…");
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(section.checkButton()->isEnabled());
    EXPECT_EQ(section.checkButton()->text(), "CHECK FOR UPDATES…");
    // It says plainly that nothing will be checked, and promises no daily checks.
    EXPECT_EQ(section.statusLine()->text(), "● This build has no updater");
    EXPECT_TRUE(section.statusLine()->styleSheet().contains(css(theme.mutedColor())));
    EXPECT_FALSE(section.note()->text().contains("once a day"));
    EXPECT_TRUE(section.note()->text().contains("never looks for updates"));
    EXPECT_FALSE(section.autoSwitch()->isEnabled());
    EXPECT_TRUE(section.checkButton()->styleSheet().contains(css(theme.mutedColor())));
    // click() does nothing on a disabled button, so this would change the switch only if it had
    // been left enabled.
    section.autoSwitch()->click();
    EXPECT_FALSE(section.autoSwitch()->isChecked()) << "the switch cannot change anything";
    item.trigger();
    QTest::mouseClick(section.checkButton(), Qt::LeftButton);
    // Gives a request or a box that was started by mistake time to appear; checking at once would
    // miss it.
    TestLoop::spin(50);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(openBox("updateResult"), nullptr);
}

TEST_F(UpdateControlsFixture, TheButtonChecksAndOffersTheDownloadPage)
{
    // The feed offers 1.5.0, displayed as 1.5, to a program that reports 1.4.0. The item is signed
    // with the key pair whose public half goes into the config below.
    server.respond(200, UpdateFeedServer::appcast({signer.signedItem(UpdateFeedServer::item("1.5.0", "1.5"))}));
    UpdaterCenter center(server.config(signer.publicKey(), "1.4.0"), defaults);
    UpdateSettingsSection section(theme, center);
    CheckForUpdatesMenuItem item(center, activation);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_TRUE(section.checkButton()->isEnabled());
    EXPECT_TRUE(section.checkButton()->styleSheet().contains(css(theme.primaryColor())));

    // No events are processed between this click and the next checks, so the center has to mark
    // itself busy during the click and not when the answer arrives.
    QTest::mouseClick(section.checkButton(), Qt::LeftButton);
    // While the check runs nothing can start another.
    EXPECT_FALSE(section.checkButton()->isEnabled());
    EXPECT_TRUE(section.checkButton()->styleSheet().contains(css(theme.mutedColor())));
    EXPECT_FALSE(item.isEnabled());

    QMessageBox* box = nullptr;
    // The condition also stores the box it finds, so the pointer used below is the one that ended
    // the wait.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return (box = openBox("updateResult")) != nullptr; }));
    EXPECT_EQ(box->text(), "● Update available: 1.5");
    EXPECT_EQ(box->palette().color(QPalette::Window), theme.panelColor()) << "in the theme of the section that asked";
    EXPECT_EQ(section.statusLine()->text(), "● Update available: 1.5");
    EXPECT_TRUE(section.statusLine()->styleSheet().contains(css(theme.okColor())));
    EXPECT_TRUE(section.checkButton()->isEnabled());
    EXPECT_TRUE(item.isEnabled());

    UrlRecorder recorder;
    // Takes over https links for the whole application, so the click below records an address and
    // opens no browser.
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    QAbstractButton* open = buttonTitled(box, "Open Download Page");
    ASSERT_NE(open, nullptr);
    open->click();
    // The handler points at a local object, so it has to be removed before the recorder goes out
    // of scope.
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl("https://zelvane.studio/quorterm/download")});
    // One click made one request: neither showing the result nor opening the page started another
    // check.
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(UpdateControlsFixture, TheMenuItemReportsAFailedCheck)
{
    // An error answer from a server that was reached is reported with the same text as an
    // unreachable one.
    server.respond(500, "down for maintenance");
    UpdaterCenter center(server.config(signer.publicKey(), "1.4.0"), defaults);
    // Nobody clicks in this section. It is here to show that a check started from the menu still
    // updates its status line through the shared center.
    UpdateSettingsSection section(theme, center);
    const ThemeCatalog catalog;
    const ThemeStore themes(defaults, catalog);
    CheckForUpdatesMenuItem item(center, activation, nullptr, &themes);
    QWidget key; // the result stands over the key window
    // The menu item has no window of its own, so it takes the parent for its result from the
    // activation object.
    activation.activate(&key);
    item.trigger();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return (box = openBox("updateResult")) != nullptr; }));
    EXPECT_EQ(box->parentWidget(), &key);
    EXPECT_EQ(box->text(), UpdaterCenter::unreachableText);
    EXPECT_EQ(box->palette().color(QPalette::Window), themes.theme().panelColor()) << "in the window's theme";
    EXPECT_EQ(buttonTitled(box, "Open Download Page"), nullptr);
    EXPECT_EQ(section.statusLine()->text(), UpdaterCenter::unreachableText);
    EXPECT_TRUE(section.statusLine()->styleSheet().contains(css(theme.alertColor())));
}

TEST_F(UpdateControlsFixture, TheSwitchTurnsAutomaticChecksOnAndOff)
{
    UpdaterCenter center(server.config(signer.publicKey(), "1.4.0"), defaults);
    UpdateSettingsSection section(theme, center);
    EXPECT_FALSE(section.autoSwitch()->isChecked());
    section.autoSwitch()->click();
    EXPECT_TRUE(center.autoChecks());
    // The choice has to be in the settings as soon as the switch is clicked, not only in the
    // center's memory.
    EXPECT_TRUE(defaults.boolValue(UpdateFeedChecker::automaticChecksKey));
    EXPECT_EQ(section.statusLine()->text(), "● ON — checks about once a day");
    EXPECT_TRUE(section.statusLine()->styleSheet().contains(css(theme.okColor())));
    section.autoSwitch()->click();
    EXPECT_FALSE(center.autoChecks());
    EXPECT_EQ(section.statusLine()->text(), "● OFF — checks only when you ask");
    EXPECT_TRUE(section.statusLine()->styleSheet().contains(css(theme.alertColor())));
    // Compares only the beginning, so more text may follow the part that comes from updateNote().
    EXPECT_TRUE(section.note()->text().startsWith("Off until you say yes: QuorTerm asks once whether to check "
                                                  "automatically. Updates are signed by Zelvane and you choose when "
                                                  "to install them. " +
                                                  UpdaterCenter::updateNote()));
}

TEST_F(UpdateControlsFixture, TheAutomaticCheckQuestionIsAskedOnce)
{
    UpdaterCenter center(server.config(signer.publicKey(), "1.4.0"), defaults);
    // Returns the box without waiting for an answer, which is why the test can press its button
    // itself. Null means there was nothing to ask.
    QMessageBox* box = UpdateAlert::askAboutAutomaticChecksOnce(center);
    ASSERT_NE(box, nullptr);
    // Showing the question must not switch anything on; only the answer does.
    EXPECT_FALSE(center.autoChecks());
    buttonTitled(box, "Check Automatically")->click();
    EXPECT_TRUE(center.autoChecks());
    EXPECT_EQ(UpdateAlert::askAboutAutomaticChecksOnce(center), nullptr);

    QTemporaryDir other;
    // A second settings file that holds no answer yet, so the question can be put again and
    // refused this time.
    Defaults fresh(other.filePath(QStringLiteral("settings.json")));
    UpdaterCenter declined(server.config(signer.publicKey(), "1.4.0"), fresh);
    box = UpdateAlert::askAboutAutomaticChecksOnce(declined, nullptr, &theme);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->palette().color(QPalette::Window), theme.panelColor());
    buttonTitled(box, "Don't Check")->click();
    EXPECT_FALSE(declined.autoChecks());
    EXPECT_EQ(UpdateAlert::askAboutAutomaticChecksOnce(declined), nullptr) << "a no is an answer too";
    UpdaterCenter none(server.config({}, "1.4.0"), fresh);
    EXPECT_EQ(UpdateAlert::askAboutAutomaticChecksOnce(none), nullptr);
}

#include "UpdateControlsTest.moc"
