#include "ui/chat/GrokConsentAlert.h"

#include "core/chat/GrokScreenConsent.h"
#include "ui/kit/ThemedPopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Application-wide, because the key goes to whichever button has the focus.
class CancelKeys : public QObject {
public:
    CancelKeys(QMessageBox& box, QAbstractButton& cancel) : m_box(box), m_cancel(cancel) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &m_box)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The key's own character, whatever the modifiers made of the text.
        const std::optional<QString> characters = key->key() == Qt::Key_Period ? QStringLiteral(".")
                                                  : key->text().isEmpty()      ? std::optional<QString>()
                                                                               : std::optional<QString>(key->text());
        if (!GrokScreenConsent::keyCancels(key->key(), characters, key->modifiers().testFlag(Qt::ControlModifier)))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key press follows and is taken here, not by a shortcut
            return true;
        }
        m_cancel.click();
        return true;
    }

private:
    QMessageBox& m_box;
    QAbstractButton& m_cancel;
};

} // namespace

namespace GrokConsentAlert {

bool run(QWidget* parent, const CyberTheme* theme)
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
    if (theme)
        ThemedPopup::style(&box, *theme);
    QPushButton* cancel = box.addButton(GrokScreenConsent::cancelButton, QMessageBox::RejectRole);
    QPushButton* share = box.addButton(GrokScreenConsent::confirmButton, QMessageBox::AcceptRole);
    share->setAutoDefault(false);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    // A dialog window of its own, outside any terminal window's keeper: its safe answer starts with the keyboard.
    cancel->setFocus();
    // Once the modal loop runs, Cancel has the keyboard focus whatever the window system chose.
    QTimer::singleShot(0, cancel, [cancel] { cancel->setFocus(); });
    CancelKeys keys(box, *cancel);
    qApp->installEventFilter(&keys);
    box.exec();
    qApp->removeEventFilter(&keys);
    guard.end();
    const QList<QAbstractButton*> order{cancel, share};
    return GrokScreenConsent::choice(int(order.indexOf(box.clickedButton()))) == GrokScreenConsent::Choice::share;
}

} // namespace GrokConsentAlert
