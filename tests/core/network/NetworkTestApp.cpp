// The application object of the network tests: the ssh runs and streams report through its event loop.
#include "support/TestLoop.h"

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);
} // namespace
