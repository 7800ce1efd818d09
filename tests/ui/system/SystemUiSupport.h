#pragma once
// What the system widget tests share: the application on the test display, a theme, a widget shown in
// a card-coloured frame (for the pictures), and git run on temporary repositories without the user's
// or the machine's git settings.
#include "../drawer/DrawerUiSupport.h"
#include "core/base/Run.h"
#include "support/TestLoop.h"
#include "ui/widgetkit/CyberWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace SystemUi {

// A frame in the slot's card colour holding `widget` with the slot's inner margin.
inline QWidget* framed(CyberWidget* widget, QSize size)
{
    auto* frame = new QWidget;
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, widget->theme().cardColor());
    frame->setPalette(palette);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(widget);
    frame->resize(size);
    return frame;
}

// git with a fixed identity and dates, so hashes and texts repeat from run to run.
inline Run::Result git(const QString& dir, const QStringList& args)
{
    QStringList all{QStringLiteral("-C"), dir,
                    QStringLiteral("-c"), QStringLiteral("user.name=Test"),
                    QStringLiteral("-c"), QStringLiteral("user.email=test@example.invalid"),
                    QStringLiteral("-c"), QStringLiteral("commit.gpgsign=false")};
    all += args;
    return Run::captureBlocking(QStringLiteral("/usr/bin/git"), all, std::nullopt, 30);
}

inline void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A repository on branch "main" with the given commits (one file each), dated in the future so that
// git's relative dates read "in the future" whenever the test runs.
inline void makeRepo(const QString& dir, const QStringList& subjects)
{
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(
        git(dir, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")}).ok);
    int n = 0;
    for (const QString& subject : subjects) {
        const QString name = QStringLiteral("file%1.txt").arg(n++);
        write(dir + u'/' + name, subject.toUtf8() + '\n');
        ASSERT_TRUE(git(dir, {QStringLiteral("add"), name}).ok);
        const QString date = QStringLiteral("2099-01-01T00:00:%1Z").arg(n, 2, 10, QLatin1Char('0'));
        qputenv("GIT_AUTHOR_DATE", date.toUtf8());
        qputenv("GIT_COMMITTER_DATE", date.toUtf8());
        const Run::Result r = git(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), subject});
        qunsetenv("GIT_AUTHOR_DATE");
        qunsetenv("GIT_COMMITTER_DATE");
        ASSERT_TRUE(r.ok) << r.out.toStdString();
    }
}

// The application, and git kept away from the settings of whoever runs the tests.
class Environment : public TestLoop::AppEnvironment<QApplication> {
public:
    void SetUp() override
    {
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        qputenv("GIT_CONFIG_GLOBAL", "/dev/null");
        TestLoop::AppEnvironment<QApplication>::SetUp();
    }
};

} // namespace SystemUi
