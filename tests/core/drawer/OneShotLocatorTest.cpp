// The one-shot locator's permission and answer rules, over a scripted location source and virtual time.
#include "core/drawer/OneShotLocator.h"

#include "DrawerTestSupport.h"
#include "ScriptedLocationSource.h"

#include <gtest/gtest.h>

using Authorization = LocationSource::Authorization;

namespace {

// Drives the locator by hand: the source answers only when told to, time moves only through
// `timers`, and every answer is collected in order.
struct LocatorFixture : ::testing::Test {
    DrawerTest::ManualTimers timers;
    // Not owned. The locator holds the source, so this pointer is valid only as long as `locator`
    // is.
    ScriptedLocationSource* source = nullptr;
    std::unique_ptr<OneShotLocator> locator;
    QList<OneShotLocator::Result> results;

    void SetUp() override
    {
        DrawerTest::app();
        auto owned = std::make_unique<ScriptedLocationSource>();
        // Taken before the move below, which leaves `owned` empty.
        source = owned.get();
        locator = std::make_unique<OneShotLocator>(std::move(owned), timers.factory());
    }

    OneShotLocator::Completion record()
    {
        // Appends instead of overwriting, so a request answered twice shows up as two results.
        return [this](const OneShotLocator::Result& result) { results << result; };
    }

    static OneShotLocator::Result error(const QString& text) { return OneShotLocator::Msg{text}; }
    static QList<OneShotLocator::Result> fixAt(double latitude, double longitude)
    {
        return {OneShotLocator::Coordinate{latitude, longitude}};
    }
};

} // namespace

TEST_F(LocatorFixture, RefusedAccessAnswersOnALaterTurnWithoutAPrompt)
{
    // The loop reuses one locator, which also shows that a refused request leaves it ready for the
    // next.
    for (Authorization refused : {Authorization::denied, Authorization::restricted}) {
        results.clear();
        source->status = refused;
        locator->request(record());
        EXPECT_TRUE(results.isEmpty()) << "answered inside request()";
        // The answer is delivered through the event loop, so callers can rely on request()
        // returning before their callback runs.
        DrawerTest::drain();
        EXPECT_EQ(results, QList{error(OneShotLocator::accessOffMessage)});
    }
    EXPECT_EQ(source->prompts, 0);
    EXPECT_EQ(source->fixRequests, 0);
}

TEST_F(LocatorFixture, EitherGrantedAnswerToThePromptLeadsToOneFix)
{
    for (Authorization answer : {Authorization::always, Authorization::whenInUse}) {
        results.clear();
        // Back to undecided, as the first round left access granted and a second request would
        // then skip the prompt.
        source->status = Authorization::notDetermined;
        source->prompts = source->fixRequests = 0;
        locator->request(record());
        EXPECT_EQ(source->prompts, 1);
        // No position is asked for while the prompt is open; the grant itself triggers the one
        // request.
        EXPECT_EQ(source->fixRequests, 0);
        source->answerPrompt(answer);
        EXPECT_EQ(source->fixRequests, 1);
        emit source->fixesArrived({{39.7392, -104.9903}});
        DrawerTest::drain();
        EXPECT_EQ(results, fixAt(39.7392, -104.9903));
    }
}

TEST_F(LocatorFixture, RefusingThePromptGivesTheDeniedMessage)
{
    locator->request(record());
    source->answerPrompt(Authorization::denied);
    DrawerTest::drain();
    // Refusing the prompt just now gives a different message from finding access already off.
    EXPECT_EQ(results, QList{error(OneShotLocator::deniedMessage)});
    EXPECT_EQ(source->fixRequests, 0);
}

TEST_F(LocatorFixture, AnUnansweredRequestTimesOut)
{
    // The status is still undecided, so the wait for the prompt counts towards the time-out too.
    locator->request(record());
    // One millisecond short of the limit nothing has been answered; the next millisecond brings
    // the error.
    timers.advance(OneShotLocator::timeout - std::chrono::milliseconds(1));
    DrawerTest::drain();
    EXPECT_TRUE(results.isEmpty());
    timers.advance(std::chrono::milliseconds(1));
    DrawerTest::drain();
    EXPECT_EQ(results, QList{error(OneShotLocator::timedOutMessage)});
    EXPECT_FALSE(locator->isPending());

    // A fix after the time-out finds no one waiting.
    emit source->fixesArrived({{1, 2}});
    DrawerTest::drain();
    EXPECT_EQ(results.size(), 1);
}

TEST_F(LocatorFixture, AnAnswerStopsTheTimeOut)
{
    source->status = Authorization::whenInUse;
    locator->request(record());
    emit source->fixesArrived({{1, 2}});
    DrawerTest::drain();
    // Well past the limit, so a timer left running would add a time-out error to the results.
    timers.advance(OneShotLocator::timeout * 2);
    DrawerTest::drain();
    EXPECT_EQ(results, fixAt(1, 2));
}

TEST_F(LocatorFixture, OnlyTheLatestRequestIsAnswered)
{
    source->status = Authorization::always;
    bool firstCalled = false;
    // The second request replaces this one, whose callback is dropped without an answer or an
    // error.
    locator->request([&](const OneShotLocator::Result&) { firstCalled = true; });
    locator->request(record());
    emit source->fixesArrived({{1, 2}});
    // Sent before the event loop has run. The fix has already settled the request, so this failure
    // must not add a second result.
    emit source->failed(QStringLiteral("late"));
    DrawerTest::drain();
    EXPECT_FALSE(firstCalled);
    EXPECT_EQ(results, fixAt(1, 2));
}

TEST_F(LocatorFixture, SeveralFixesReportTheLastAndNoneReportNothing)
{
    source->status = Authorization::always;
    locator->request(record());
    // An empty list is no answer: the request stays open and the next list can still complete it.
    emit source->fixesArrived({});
    DrawerTest::drain();
    EXPECT_TRUE(results.isEmpty());
    // The last entry of the list wins, here 5, 6.
    emit source->fixesArrived({{1, 2}, {3, 4}, {5, 6}});
    DrawerTest::drain();
    EXPECT_EQ(results, fixAt(5, 6));
}

TEST_F(LocatorFixture, AFailedFixCarriesTheSourcesReason)
{
    source->status = Authorization::whenInUse;
    locator->request(record());
    // The source's reason is placed in brackets inside the locator's own sentence, so it should
    // have no full stop of its own.
    emit source->failed(QStringLiteral("the location service gave no position in time"));
    DrawerTest::drain();
    EXPECT_EQ(results, QList{error("Couldn't get a location fix (the location service gave no position in time).")});
}

TEST_F(LocatorFixture, PermissionChangesWithoutARequestDoNothing)
{
    // Both a grant and a refusal arrive with nobody waiting, so neither may start a fix or produce
    // a message.
    source->answerPrompt(Authorization::always);
    source->answerPrompt(Authorization::denied);
    DrawerTest::drain();
    EXPECT_EQ(source->fixRequests, 0);
    EXPECT_TRUE(results.isEmpty());
}
