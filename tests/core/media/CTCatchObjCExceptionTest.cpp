/*
 * Runs callables through CTCatchObjCException and compares the text it returns. A normal return
 * gives nullopt, a FrameworkException gives its name and reason, and another standard exception
 * gives its type and message.
 */
#include "core/media/CTCatchObjCException.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(CTCatchObjCException, TurnsAnExceptionIntoNameAndReason)
{
    // The result is optional so that success, which is nullopt, stays distinct from a failure with
    // text.
    struct Case {
        const char* name;
        std::function<void()> body;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"returns normally", [] {}, std::nullopt},
        {"name and reason", [] { throw FrameworkException("DeviceBusy", "the camera is in use by another program"); },
         QStringLiteral("DeviceBusy: the camera is in use by another program")},
        {"no reason", [] { throw FrameworkException("TapInstalledTwice"); },
         QStringLiteral("TapInstalledTwice: (no reason)")},
        {"an empty reason counts as none", [] { throw FrameworkException("EngineStart", ""); },
         QStringLiteral("EngineStart: (no reason)")},
        {"another standard exception", [] { throw std::runtime_error("cannot open /dev/video0"); },
         QStringLiteral("std::runtime_error: cannot open /dev/video0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CTCatchObjCException(c.body), c.expected);
    }
}

TEST(CTCatchObjCException, LeavesOtherKindsOfExceptionAlone)
{
    // An int is not derived from std::exception, so it must pass through to the caller instead of
    // becoming text.
    EXPECT_THROW(CTCatchObjCException([] { throw 42; }), int);
}

TEST(CTCatchObjCException, WorkDoneBeforeTheThrowStays)
{
    // The body changes this through a reference; catching the exception must not undo or repeat
    // that work, so the count is exactly 1.
    int steps = 0;
    const auto text = CTCatchObjCException([&] {
        ++steps;
        throw FrameworkException("Half", "done");
    });
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(text, QStringLiteral("Half: done"));
}
