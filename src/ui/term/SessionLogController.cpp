/*
 * Ties a SessionLog to the tab registry and puts up its folder dialog, leaving the logging itself
 * to SessionLog. The callbacks set by install look up the tab anew on each call, so the registry
 * they capture by reference must live as long as they can be called.
 */
#include "ui/term/SessionLogController.h"

#include "core/shell/SessionContext.h"
#include "core/term/SessionLog.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"

#include <QFileDialog>

namespace SessionLogController {

void install(SessionLog& log, TabCenter& tabs)
{
    log.setSourceProvider([&tabs] {
        const std::shared_ptr<TermSession> current = tabs.current();
        // Without a current tab the source has no session id and uses the registry's active
        // context.
        if (!current)
            return SessionLog::Source{std::nullopt, &tabs.activeContext()};
        return SessionLog::Source{current->id(), &current->ctx()};
    });
    log.setFocusedTab([&tabs] { return &tabs.activeContext(); });
}

void toggle()
{
    SessionLog::shared().toggle();
}

QFileDialog* chooseFolder(QWidget* parent)
{
    return chooseFolder(SessionLog::shared(), parent);
}

QFileDialog* chooseFolder(SessionLog& log, QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("Choose a folder for QuorTerm session logs (local only)."),
                                   log.resolveFolder().value_or(SessionLog::defaultFolder()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // Cancelling emits no fileSelected, so the folder stays as it was. With the log as context
    // object, the connection ends if the log is destroyed first.
    QObject::connect(dialog, &QFileDialog::fileSelected, &log, [&log](const QString& path) { log.useFolder(path); });
    dialog->open();
    return dialog;
}

void openFolder()
{
    SessionLog::shared().openFolder();
}

} // namespace SessionLogController
