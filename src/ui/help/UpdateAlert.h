#pragma once
// The updater's own windows: the result of a check the user asked for (with the download page on
// offer when an update exists) and the one-time question whether to check automatically.
class QMessageBox;
class QWidget;
class UpdaterCenter;
struct CyberTheme;

namespace UpdateAlert {

// Starts the user-initiated check and shows its result when it ends. Does nothing while a check runs
// or when the build has no update feed.
void checkNow(UpdaterCenter& updater, QWidget* parent = nullptr, const CyberTheme* theme = nullptr);

// The result window for the updater's current status; none when there is no status.
// Both windows take the theme when one is given.
QMessageBox* showResult(UpdaterCenter& updater, QWidget* parent = nullptr, const CyberTheme* theme = nullptr);

// Asks once whether to check automatically; an answer is kept and never asked again. Returns the
// question's window, or none when it is not needed.
QMessageBox* askAboutAutomaticChecksOnce(UpdaterCenter& updater, QWidget* parent = nullptr,
                                         const CyberTheme* theme = nullptr);

} // namespace UpdateAlert
