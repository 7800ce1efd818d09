#include "ui/chat/GrokConsentAlert.h"

#include "core/chat/GrokScreenConsent.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Application-wide, because the key goes to whichever button has the focus.
class CancelKeys : public QObject {
public:
    CancelKeys(QMessageBox& box, QAbstractButton& cancel) : m_box(box), m_cancel(cancel) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &m_box)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
            return false;
        m_cancel.click();
        return true;
    }

private:
    QMessageBox& m_box;
    QAbstractButton& m_cancel;
};

} // namespace

namespace GrokConsentAlert {

bool run(QWidget* parent)
{
    GrokScreenConsent::PresentationGuard& guard = GrokScreenConsent::alertGuard();
    if (!guard.begin())
        return false;
    QMessageBox box(parent ? parent->window() : nullptr);
    box.setObjectName(QStringLiteral("grokScreenConsent"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("QuorTerm"));
    box.setText(GrokScreenConsent::title);
    box.setInformativeText(GrokScreenConsent::warning);
    QPushButton* cancel = box.addButton(GrokScreenConsent::cancelButton, QMessageBox::RejectRole);
    QPushButton* share = box.addButton(GrokScreenConsent::confirmButton, QMessageBox::AcceptRole);
    share->setAutoDefault(false);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    cancel->setFocus();
    CancelKeys keys(box, *cancel);
    qApp->installEventFilter(&keys);
    box.exec();
    qApp->removeEventFilter(&keys);
    guard.end();
    return box.clickedButton() == share;
}

} // namespace GrokConsentAlert
