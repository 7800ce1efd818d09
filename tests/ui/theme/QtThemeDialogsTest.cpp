/*
 * Drives the real Qt dialogs and checks both what they show and what they return. A dialog call
 * blocks until its dialog closes, so each test first arms `whenShown` with an answer and then
 * makes the call; a timer running in the dialog's own event loop finds it, inspects it and closes
 * it. What the answer sees goes into locals captured by reference, which are checked once the call
 * has returned. The last test takes the same route through `ThemeActions::exportTheme` and then
 * reads the file it wrote.
 */
#include "ui/theme/QtThemeDialogs.h"

#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeCodec.h"
#include "support/TestLoop.h"
#include "ui/theme/ThemeActionContext.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Google Test owns the registered environment, and static initialization registers it before the
// tests run. The variable exists to trigger that registration, hence `maybe_unused`.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Plays the user: once the next modal dialog is up, hands it to `answer` (which must close it).
template <typename Dialog> void whenShown(std::function<void(Dialog*)> answer)
{
    // The timer has no parent and frees itself only after a matching dialog has appeared. Until
    // then it keeps polling, so arm one just for a dialog that will come.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        // The cast gives null both when nothing is modal and when another type of dialog is on
        // top, so either case waits for the next tick.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopping first keeps a tick from answering twice if the answer itself processes events.
        // The timer is deleted later because its own signal, and this lambda with the captured
        // answer, are still running.
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start(10);
}

QPushButton* buttonNamed(QMessageBox* box, const QString& text)
{
    // The match is exact, so a caption carrying a mnemonic ampersand would not be found.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

} // namespace

TEST(QtThemeDialogs, AsksWithAWarningWhoseFirstButtonIsTheDefault)
{
    struct Case {
        const char* what;
        std::function<void(QMessageBox*)> answer;
        // Index into the button list given to `ask`: Delete is 0, Cancel is 1.
        int expected;
    };
    const Case cases[] = {
        {"the first button", [](QMessageBox* box) { buttonNamed(box, QStringLiteral("Delete"))->click(); }, 0},
        {"Return takes the default", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, 0},
        {"Cancel", [](QMessageBox* box) { buttonNamed(box, QStringLiteral("Cancel"))->click(); }, 1},
        {"Escape answers Cancel", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, 1},
    };
    QtThemeDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString seen;
        // Capturing `c` and `seen` by reference works because `ask` does not return before the
        // answer has closed the box.
        whenShown<QMessageBox>([&](QMessageBox* box) {
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->defaultButton(), buttonNamed(box, QStringLiteral("Delete")));
            seen = box->text() + u'|' + box->informativeText();
            c.answer(box);
        });
        const int answer = dialogs.ask({QStringLiteral("Delete \u201CMine\u201D?"),
                                        QStringLiteral("For good."),
                                        {QStringLiteral("Delete"), QStringLiteral("Cancel")}});
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(seen, QStringLiteral("Delete \u201CMine\u201D?|For good."));
    }
}

TEST(QtThemeDialogs, AnAlertWithoutButtonsShowsOneOK)
{
    QtThemeDialogs dialogs;
    int buttons = 0;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    // An empty button list still gets one button, and pressing it answers 0, the same as the first
    // button of a longer list.
    EXPECT_EQ(dialogs.ask({QStringLiteral("Export failed"), QStringLiteral("disk full"), {}}), 0);
    EXPECT_EQ(buttons, 1);
}

TEST(QtThemeDialogs, AsksForTextWithTheActionFirstAndCancel)
{
    QtThemeDialogs dialogs;
    QStringList buttons;
    QString shown;
    whenShown<QInputDialog>([&](QInputDialog* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            buttons << button->text();
        shown = dialog->labelText() + u'|' + dialog->textValue();
        dialog->setTextValue(QStringLiteral("  Night Shift "));
        dialog->accept();
    });
    const ThemeDialogs::TextPrompt prompt{QStringLiteral("Rename theme"), QStringLiteral("Night"),
                                          QStringLiteral("Rename")};
    // The blanks around the name come back as typed, so any trimming is up to the caller.
    EXPECT_EQ(dialogs.askText(prompt), QStringLiteral("  Night Shift "));
    EXPECT_EQ(shown, QStringLiteral("Rename theme|Night"));
    // `findChildren` follows the object tree and not the layout, so the captions are sorted and
    // compared as a set.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Rename")}));

    // Dismissing the dialog gives no value, which callers can tell apart from an empty text.
    whenShown<QInputDialog>([](QInputDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(dialogs.askText(prompt).has_value());
}

TEST(QtThemeDialogs, OpenOffersTheFiltersAndAnswersTheChosenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("night.quortheme"));
    // In `ExistingFile` mode the dialog refuses a name that is not on disk, so the file has to be
    // there before it is selected.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    const QStringList filters{QStringLiteral("QuorTerm theme (*.quortheme)"), QStringLiteral("JSON (*.json)")};
    QtThemeDialogs dialogs;

    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import a QuorTerm .quortheme file"));
        EXPECT_EQ(dialog->nameFilters(), filters);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept(); // public in QDialog, QFileDialog's own checks still run
    });
    EXPECT_EQ(dialogs.chooseOpen({QStringLiteral("Import a QuorTerm .quortheme file"), filters}), file);

    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(dialogs.chooseOpen({QStringLiteral("Import"), filters}).has_value());
}

TEST(ThemeActionContext, ExportsThroughTheSaveDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ThemeLibrary library(dir.filePath(QStringLiteral("Themes")));
    ThemeActionContext context(nullptr, library);
    const CyberTheme neon = *ThemeCatalog::original(QStringLiteral("neon-tokyo"));
    QString proposed;

    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("QuorTerm theme (*.quortheme)")});
        // `fileNameEdit` is the object name inside Qt's own file dialog. It must be read before
        // `selectFile` below replaces the proposed name; if the field is not found, `proposed`
        // stays empty and the check after the export fails.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            proposed = name->text();
        dialog->setDirectory(dir.path());
        // Typed without the extension: the dialog adds it.
        dialog->selectFile(dir.filePath(QStringLiteral("mine")));
        static_cast<QDialog*>(dialog)->accept(); // public in QDialog, QFileDialog's own checks still run
    });
    ThemeActions::exportTheme(context.env(), neon);

    EXPECT_EQ(proposed, QStringLiteral("neon-tokyo.quortheme"));
    QFile written(dir.filePath(QStringLiteral("mine.quortheme")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file has to hold the codec's output byte for byte, with nothing added by the export.
    EXPECT_EQ(written.readAll(), ThemeCodec::encode(neon).value());
    // Comparing addresses shows that the context hands out the library it was given and not a
    // copy.
    EXPECT_EQ(&context.env().library, &library);
}
