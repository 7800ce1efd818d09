/*
 * Checks how a short tab title is made from what the terminal reports, with the working directory
 * and the shell as fallbacks. A title that says something is trimmed, freed of a user@host prefix
 * and, if it is a path, cut down to its last folder. A shell's name or bare punctuation gives way
 * to the directory, and without a directory to the shell's name. The helpers for naming a folder
 * and judging a title are then checked on their own.
 */
#include "core/term/TabTitle.h"

#include <gtest/gtest.h>

TEST(TabTitle, MakeKeepsTitlesShortAndFreeOfNoise)
{
    struct Case {
        const char* name;
        QString terminalTitle;
        std::optional<QString> cwd;
        QString shell;
        QString expected;
    };
    const QString home = QStringLiteral("/Users/me");
    const QChar ellipsis(0x2026);
    // In "me@box: ~/src/app" the prefix goes first, and the path left over shrinks to app. The
    // ellipsis counts towards the limit of 28: thirty characters become 27 plus the ellipsis.
    const std::vector<Case> cases{
        {"user@host prefix dropped", "me@box: ~/src/app", std::nullopt, "/bin/zsh", "app"},
        {"login shell name: the folder", "-zsh", "/Users/me", "/bin/zsh", "zsh ~"},
        {"nothing: the shell", "", std::nullopt, "/usr/local/bin/fish", "fish"},
        {"empty cwd: the shell", "", QString(), "/bin/bash", "bash"},
        {"empty shell path: zsh", "", std::nullopt, "", "zsh"},
        {"a program's title", "vim notes.txt", "/tmp", "/bin/zsh", "vim notes.txt"},
        {"punctuation only: the folder", "---", "/tmp", "/bin/zsh", "tmp"},
        {"root", "/", std::nullopt, "/bin/zsh", "/"},
        {"home", "~", std::nullopt, "/bin/zsh", "zsh ~"},
        {"absolute path", "/var/log/", std::nullopt, "/bin/zsh", "log"},
        {"bare shell names", "bash", "/srv", "/bin/zsh", "srv"},
        {"login", "login", "/srv", "/bin/zsh", "srv"},
        {"the login shell's own name", "ksh", "/srv", "/bin/ksh", "srv"},
        {"case matters", "Zsh", "/srv", "/bin/zsh", "Zsh"},
        {"only the prefix stays", "me@box:", "/srv", "/bin/zsh", "me@box:"},
        {"host with blank is no prefix", "me@my box: x", std::nullopt, "/bin/zsh", "me@my box: x"},
        {"blank around the title", "  \n top \n", std::nullopt, "/bin/zsh", "top"},
        {"28 characters kept", QString(28, u'a'), std::nullopt, "/bin/zsh", QString(28, u'a')},
        {"30 characters cut", QString(30, u'a'), std::nullopt, "/bin/zsh", QString(27, u'a') + ellipsis},
        {"long folder cut", "", "/x/" + QString(30, u'b'), "/bin/zsh", QString(27, u'b') + ellipsis},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TabTitle::make(row.terminalTitle, row.cwd, home, row.shell), row.expected);
    }
}

TEST(TabTitle, FolderAndMeaning)
{
    struct FolderCase {
        QString path;
        QString home;
        QString expected;
    };
    // An empty path means home here, whereas make treats an empty directory as none and shows the
    // shell alone. Trailing slashes make no difference on either the path or the home, and a path
    // of nothing but slashes stays the root.
    const std::vector<FolderCase> folders{
        {"/Users/me/", "/Users/me", "zsh ~"},
        {"/Users/me", "/Users/me/", "zsh ~"},
        {"~/projects/", "/Users/me", "projects"},
        {"~", "/Users/me", "zsh ~"},
        {"/", "/Users/me", "/"},
        {"///", "/Users/me", "/"},
        {"/a/b", "/", "b"},
        {"", "/Users/me", "zsh ~"},
    };
    for (const FolderCase& row : folders) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(TabTitle::folder(row.path, row.home, "zsh"), row.expected);
    }

    struct MeaningCase {
        QString title;
        bool expected;
    };
    // A leading dash marks a login shell, so -zsh is noise, but -vim names no shell and is kept.
    // Letters outside ASCII count as meaningful, and so do ~ and /, although other punctuation
    // does not.
    const std::vector<MeaningCase> meanings{{"", false},     {"--", false},  {"~", true},   {"/", true},
                                            {"-zsh", false}, {"-vim", true}, {"sh", false}, {"fish", false},
                                            {"zsh", false},  {"日本", true}, {"é", true},   {"-", false}};
    for (const MeaningCase& row : meanings) {
        SCOPED_TRACE(row.title.toStdString());
        EXPECT_EQ(TabTitle::isMeaningful(row.title, "zsh"), row.expected);
    }
}
