/*
 * Shows the updater's message boxes without blocking the caller. checkNow waits for a single
 * userCheckFinished and passes it to showResult, which builds its box from the updater's status
 * and download page at that moment. The question about automatic checks stands apart and records
 * the answer through setAutoChecks. Both boxes delete themselves on closing, so a returned pointer
 * is good only while the window is open.
 */
#include "ui/help/UpdateAlert.h"

#include "core/app/UpdaterCenter.h"
#include "core/theme/CyberTheme.h"
#include "ui/kit/ThemedPopup.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace UpdateAlert {

void checkNow(UpdaterCenter& updater, QWidget* parent, const CyberTheme* theme)
{
    if (!updater.canCheck() || !updater.controller())
        return;
    QPointer<QWidget> owner(parent);
    // The result comes later: the theme as it is now goes with it.
    const std::optional<CyberTheme> look = theme ? std::optional<CyberTheme>(*theme) : std::nullopt;
    // The lambda needs the connection that connect returns only after the lambda is made, so the
    // two share it through a pointer. Disconnecting at the first result keeps a later check from
    // opening this window again.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once =
        QObject::connect(&updater, &UpdaterCenter::userCheckFinished, &updater, [&updater, owner, once, parent, look] {
            QObject::disconnect(*once);
            // `parent` is only compared with null, never used: it tells a window that has been
            // destroyed from a call that had none, which still gets its result.
            if (parent && !owner)
                return; // the window that asked has gone
            showResult(updater, owner, look ? &*look : nullptr);
        });
    // Started after connecting, so a check that finishes within this call is still reported.
    updater.checkForUpdates();
}

QMessageBox* showResult(UpdaterCenter& updater, QWidget* parent, const CyberTheme* theme)
{
    const std::optional<UpdaterCenter::Status> status = updater.status();
    if (!status)
        return nullptr;
    auto* box = new QMessageBox(status->ok ? QMessageBox::Information : QMessageBox::Warning,
                                QStringLiteral("Software Update"), status->text, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("updateResult"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (const std::optional<QUrl> page = updater.downloadPage()) {
        QPushButton* open = box->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        const QUrl& url = *page;
        // The url is captured by copy because `page` ends with this block, before the button can
        // be clicked.
        QObject::connect(open, &QPushButton::clicked, box, [url] { QDesktopServices::openUrl(url); });
        box->setInformativeText(QStringLiteral("QuorTerm does not replace itself: a packaged install is updated by "
                                               "its package manager, anything else from the download page."));
    } else {
        box->addButton(QMessageBox::Ok);
    }
    if (theme)
        ThemedPopup::style(box, *theme);
    box->show();
    return box;
}

QMessageBox* askAboutAutomaticChecksOnce(UpdaterCenter& updater, QWidget* parent, const CyberTheme* theme)
{
    UpdateFeedChecker* checker = updater.controller();
    if (!checker || checker->automaticChecksChosen())
        return nullptr;
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Software Update"),
                                QStringLiteral("Check for updates automatically?"), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("updateQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(UpdaterCenter::updateNote());
    QPushButton* yes = box->addButton(QStringLiteral("Check Automatically"), QMessageBox::YesRole);
    QPushButton* no = box->addButton(QStringLiteral("Don't Check"), QMessageBox::NoRole);
    // The box belongs to `parent`, not to the updater, and may outlive it; a click then changes
    // nothing.
    QPointer<UpdaterCenter> center(&updater);
    QObject::connect(yes, &QPushButton::clicked, box, [center] {
        if (center)
            center->setAutoChecks(true);
    });
    QObject::connect(no, &QPushButton::clicked, box, [center] {
        if (center)
            center->setAutoChecks(false);
    });
    if (theme)
        ThemedPopup::style(box, *theme);
    box->show();
    return box;
}

} // namespace UpdateAlert
