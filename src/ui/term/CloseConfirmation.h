#pragma once
// The one question before closing shells that run something: closing a tab or window hangs its shell
// up, and with it an editor's unsaved text. A shell at its prompt closes without a question.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QMessageBox;
class QWidget;
class TermSession;
struct CyberTheme;

namespace CloseConfirmation {

enum class Noun { Tab, Window };

// The programs other than the shell that hold these sessions' terminals, each name once, in order.
QStringList runningPrograms(const QList<std::shared_ptr<TermSession>>& sessions);

// "Close 1 window?" and "vim is still running in it.": the question and what it is about.
QString question(int count, Noun noun);
QString detail(int count, const QStringList& programs);

// Whether closing `count` tabs or windows whose shells run `programs` may go ahead: true at once when
// nothing runs, else the user's answer (Close; Cancel is the default and Escape's).
// The question in the theme of the window it is asked over, when there is one.
bool confirm(QWidget* parent, int count, Noun noun, const QStringList& programs, const CyberTheme* theme = nullptr);
// The question's window, not yet shown.
std::unique_ptr<QMessageBox> dialog(QWidget* parent, int count, Noun noun, const QStringList& programs,
                                    const CyberTheme* theme);

inline constexpr char dialogName[] = "closeRunning";

} // namespace CloseConfirmation
