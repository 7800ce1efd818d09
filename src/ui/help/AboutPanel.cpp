/*
 * Builds the About box on demand and keeps at most one alive. Later calls restyle the open box and
 * bring it forward, and their parent argument has no effect. The call returns without waiting for
 * the user to close it.
 */
#include "ui/help/AboutPanel.h"

#include "core/app/UpdaterCenter.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/ThemedPopup.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

QString AboutPanel::credits()
{
    return QStringLiteral("A fun cyberpunk terminal for getting real work done — Built for real work, but with "
                          "flair. Eye-candy widgets, neon themes and a prompt that's fun to live in.\n\n") +
           UpdaterCenter::updateNote();
}

QMessageBox* AboutPanel::show(QWidget* parent, const CyberTheme* theme)
{
    static QPointer<QMessageBox> box;
    // Closing deletes the box, which clears this pointer, so the next call builds a new one
    // instead of touching freed memory.
    if (!box) {
        box = new QMessageBox(parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(QStringLiteral("About QuorTerm"));
        box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        box->setText(QStringLiteral("<b>QuorTerm</b><br>Version %1").arg(QApplication::applicationVersion()));
        // Has to come before the label lookup below: QMessageBox creates that label only once it
        // has informative text.
        box->setInformativeText(credits());
        box->setStandardButtons(QMessageBox::Ok);
        box->setModal(false);
        // The credits in the small fixed-pitch face, in the secondary text colour.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            label->setFont(ChromeStyle::mono(10));
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
            label->setPalette(palette);
        }
    }
    // Outside the creation branch, so a box already open takes on the theme passed now.
    if (theme)
        ThemedPopup::style(box, *theme);
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}
