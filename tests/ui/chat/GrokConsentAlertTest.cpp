// The screen-sharing consent alert on the Xvfb display: Return, Enter, Escape and Ctrl+period cancel
// whichever button has the focus, only the share button shares, and one alert is up at a time, also
// when two Grok panels ask at once.
#include "ui/chat/GrokConsentAlert.h"

#include "core/chat/GrokScreenConsent.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "support/TestLoop.h"
#include "ui/chat/GrokBotWidget.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

QPushButton* button(QMessageBox* box, const QString& text)
{
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Runs `answer` from inside the alert's modal loop once the alert is on screen.
class Answerer {
public:
    explicit Answerer(std::function<void(QMessageBox*)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->isActiveWindow())
                return;
            m_timer.stop();
            ++shown;
            m_answer(box);
        });
        m_timer.start();
    }
    int shown = 0;

private:
    std::function<void(QMessageBox*)> m_answer;
    QTimer m_timer;
};

} // namespace

TEST(GrokConsentAlert, KeysCancelWhicheverButtonHasTheFocus)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool focusShare;
        bool cancelFocusedAtStart = true;
    };
    const Case cases[] = {
        {"Return on Cancel", Qt::Key_Return, Qt::NoModifier, false},
        {"Return on share", Qt::Key_Return, Qt::NoModifier, true},
        {"Enter on share", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Escape on share", Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+period on share", Qt::Key_Period, Qt::ControlModifier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString title, focusedAtStart;
        bool stillOpen = false;
        Answerer answerer([&](QMessageBox* box) {
            title = box->text();
            if (auto* focused = qobject_cast<QPushButton*>(box->focusWidget()))
                focusedAtStart = focused->text();
            if (c.focusShare)
                button(box, GrokScreenConsent::confirmButton)->setFocus();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, c.key, c.modifiers);
            stillOpen = box->isVisible();
            if (stillOpen)
                button(box, GrokScreenConsent::cancelButton)->click(); // the key did nothing: close anyway
        });
        EXPECT_FALSE(GrokConsentAlert::run());
        EXPECT_FALSE(stillOpen) << "the key closed the alert";
        EXPECT_EQ(answerer.shown, 1);
        EXPECT_EQ(title, GrokScreenConsent::title);
        EXPECT_EQ(focusedAtStart, GrokScreenConsent::cancelButton);
    }
    // A key that is not one of them leaves the alert open.
    bool stillOpen = false;
    Answerer answerer([&](QMessageBox* box) {
        QTest::keyClick(button(box, GrokScreenConsent::confirmButton), Qt::Key_Period);
        stillOpen = box->isVisible();
        button(box, GrokScreenConsent::confirmButton)->click();
    });
    EXPECT_TRUE(GrokConsentAlert::run()) << "only the share button shares";
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(GrokScreenConsent::alertGuard().presenting);
}

TEST(GrokConsentAlert, OneAlertAtATime)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    const CyberTheme theme = ThemeCatalog::originals().front();
    GrokBotWidget::Services services;
    services.defaults = &defaults;
    GrokBotWidget first(theme, services), second(theme, services);
    first.show();
    second.show();

    // While one alert is up, a second request shows nothing and counts as a refusal.
    bool nestedAnswer = true;
    int modalBoxes = 0;
    Answerer answerer([&](QMessageBox* box) {
        nestedAnswer = GrokConsentAlert::run();
        const QWidgetList windows = QApplication::topLevelWidgets();
        modalBoxes = int(std::count_if(windows.begin(), windows.end(),
                                       [](QWidget* w) { return qobject_cast<QMessageBox*>(w) && w->isVisible(); }));
        button(box, GrokScreenConsent::confirmButton)->click();
    });
    first.screenButton()->click();
    second.screenButton()->click();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !first.askingConsent() && !second.askingConsent(); }, 20000));
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_FALSE(nestedAnswer);
    EXPECT_EQ(modalBoxes, 1);
    // The first widget's alert was confirmed; the second one's request met it and was refused, and the
    // switch both share is on.
    EXPECT_TRUE(defaults.boolValue(GrokBotWidget::screenContextKey));
    EXPECT_TRUE(first.shareScreen());
    EXPECT_EQ(second.screenButton()->text(), "Screen: ON");
    EXPECT_FALSE(GrokScreenConsent::alertGuard().presenting);
}
