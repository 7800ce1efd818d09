// The location fix over Qt Positioning answers every request, whatever the machine has: a fix, a failure
// or a refusal (the test machines have no location service, so it is usually a failure).
#include "platform/PositioningLocationSource.h"

#include "support/TestLoop.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

} // namespace

TEST(PositioningLocationSource, EveryRequestGetsAnAnswer)
{
    PositioningLocationSource source;
    EXPECT_EQ(source.authorization(), LocationSource::Authorization::whenInUse);
    int answers = 0;
    QString failure;
    QObject::connect(&source, &LocationSource::failed, [&](const QString& why) {
        failure = why;
        ++answers;
    });
    QObject::connect(&source, &LocationSource::fixesArrived, [&] { ++answers; });
    QObject::connect(&source, &LocationSource::authorizationChanged, [&](LocationSource::Authorization status) {
        if (status == LocationSource::Authorization::denied)
            ++answers;
    });
    source.requestLocation();
    EXPECT_EQ(answers, 0) << "answered inside the call";
    EXPECT_TRUE(TestLoop::waitUntil([&] { return answers > 0; }, PositioningLocationSource::fixTimeoutMs + 10000));
    if (!failure.isNull()) {
        EXPECT_FALSE(failure.isEmpty());
    }
}
