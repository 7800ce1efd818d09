#pragma once
// The QApplication of the widget tests and helpers to wait on the event loop.
#include <QString>
#include <QStringList>
#include <functional>

class TerminalView;

namespace TestApp {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// Waits until the view has drawn everything it was given.
bool settle(TerminalView& view, int timeoutMs = 20000);

// A small, fixed environment for children started by tests.
QStringList childEnvironment();

} // namespace TestApp
