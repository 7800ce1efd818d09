#pragma once
// The session log's window-side entry points: the menu, the palette, the status-bar button and the
// settings section all go through these, so they toggle the same way and the log always knows which
// tab is current.
class QFileDialog;
class QWidget;
class SessionLog;
class TabCenter;

namespace SessionLogController {

// Tells a log to take the registry's current tab and to tell its focused one. The application calls it
// once for the log it owns.
void install(SessionLog& log, TabCenter& tabs);

// stop() while a log runs, else start().
void toggle();

// Opens a folder chooser without blocking; OK keeps the folder and moves a running log there. Returns
// the dialog (it deletes itself when closed).
QFileDialog* chooseFolder(QWidget* parent = nullptr);
QFileDialog* chooseFolder(SessionLog& log, QWidget* parent = nullptr);

// Shows the log folder in the file manager.
void openFolder();

} // namespace SessionLogController
