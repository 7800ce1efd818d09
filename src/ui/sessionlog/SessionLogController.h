#pragma once
// The session log's folder chooser, shared by the menu and the settings section so both pick a folder
// the same way.
class QFileDialog;
class QWidget;
class SessionLog;

namespace SessionLogController {

// Opens a folder chooser without blocking; OK keeps the folder and moves a running log there. Returns
// the dialog (it deletes itself when closed).
QFileDialog* chooseFolder(SessionLog& log, QWidget* parent = nullptr);

} // namespace SessionLogController
