/*
 * Registers the shared environment, so the application and git settings are ready before tests
 * run.
 */
#include "SystemUiSupport.h"

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new SystemUi::Environment);
} // namespace
