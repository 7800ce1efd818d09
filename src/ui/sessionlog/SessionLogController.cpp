/*
 * Builds a folder dialog that starts in the log's resolved folder, or in the default one when
 * there is none, and passes the chosen path to the log.
 */
#include "ui/sessionlog/SessionLogController.h"

#include "core/term/SessionLog.h"

#include <QFileDialog>

namespace SessionLogController {

QFileDialog* chooseFolder(SessionLog& log, QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("Choose a folder for QuorTerm session logs (local only)."),
                                   log.resolveFolder().value_or(SessionLog::defaultFolder()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // The log is the connection's context object, so the connection ends with it and the captured
    // reference is not used after that.
    QObject::connect(dialog, &QFileDialog::fileSelected, &log, [&log](const QString& path) { log.useFolder(path); });
    dialog->open();
    return dialog;
}

} // namespace SessionLogController
