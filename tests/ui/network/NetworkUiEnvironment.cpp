/*
 * Registers a global GoogleTest environment built on QApplication during static initialisation.
 */
#include "support/TestLoop.h"

#include <QApplication>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace
