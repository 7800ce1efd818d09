#include "core/term/ShellSetup.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(ShellSetup, TokenIs32UpperCaseHexDigits)
{
    static const QRegularExpression format(QStringLiteral("^[0-9A-F]{32}$"));
    EXPECT_TRUE(format.match(ShellSetup::token()).hasMatch()) << ShellSetup::token().toStdString();
}

TEST(ShellSetup, TokenIsMadeOncePerProcess)
{
    const QString first = ShellSetup::token();
    std::vector<QString> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = ShellSetup::token(); });
    for (auto& thread : threads)
        thread.join();
    for (const QString& token : seen)
        EXPECT_EQ(token, first);
    EXPECT_EQ(&ShellSetup::token(), &ShellSetup::token());
}
