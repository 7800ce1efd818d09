// The probe answers through the event loop: one application object for the whole executable.
#include "support/TestLoop.h"

#include <QCoreApplication>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);
} // namespace
