// One application object for the suite: session models run timers, and the font database needs a GUI
// application (offscreen here).
#include "support/TestLoop.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QGuiApplication>);

} // namespace
