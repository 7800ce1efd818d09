#pragma once
// The one question before closing shells that run something: closing a tab or window hangs its shell
// up, and with it an editor's unsaved text. A shell at its prompt closes without a question.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;
class TermSession;
struct CyberTheme;

namespace CloseConfirmation {

enum class Noun { Tab, Window };

// A program other than the shell that holds a terminal, and where that terminal is ("the main window").
struct Running {
    QString program;
    QString place;
    bool operator==(const Running&) const = default;
};

// What runs in these sessions' terminals besides a shell at its prompt, in order, placed by `placeOf`.
QList<Running> running(const QList<std::shared_ptr<TermSession>>& sessions,
                       const std::function<QString(const TermSession&)>& placeOf);

// "Close 1 window?" and "vim is still running in it.": the question and what it is about. Closing
// more than one, each program is named with where it runs ("vim is still running in the main window
// and less in the window “~”."), since the question may be about windows no longer on screen.
QString question(int count, Noun noun);
QString detail(int count, const QList<Running>& running);

// Whether closing `count` tabs or windows where `running` runs may go ahead: true at once when
// nothing runs, else the user's answer (Close; Cancel is the default and Escape's).
// The question in the theme of the window it is asked over, when there is one.
bool confirm(QWidget* parent, int count, Noun noun, const QList<Running>& running, const CyberTheme* theme = nullptr);
// The question's window, not yet shown.
std::unique_ptr<QMessageBox> dialog(QWidget* parent, int count, Noun noun, const QList<Running>& running,
                                    const CyberTheme* theme);

inline constexpr char dialogName[] = "closeRunning";

} // namespace CloseConfirmation
