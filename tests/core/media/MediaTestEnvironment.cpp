// Pictures are decoded and painted: one GUI application object for the whole executable.
#include "support/TestLoop.h"

#include <QGuiApplication>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QGuiApplication>);
} // namespace
