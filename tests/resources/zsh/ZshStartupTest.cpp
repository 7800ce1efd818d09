// The start-up files: the user's own zsh files load from their own folder, in zsh's order, and keep
// working; ZDOTDIR is theirs again afterwards; nested shells never load the integration a second time.
#include "ZshSession.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using zshtest::ZshSession;
namespace fs = std::filesystem;

namespace {

// Each user file notes that it ran and what ZDOTDIR was meanwhile.
void writeNotingFiles(ZshSession& zsh)
{
    // Each file appends one entry to a global array, such as zshrc:/some/dir, so the array records
    // both the order of the files and the folder each one saw. With :- an empty ZDOTDIR is noted
    // as unset too.
    for (const char* name : {"zshenv", "zprofile", "zshrc", "zlogin"})
        zsh.writeUserFile(std::string(".") + name,
                          std::string("typeset -ga LOADED; LOADED+=(") + name + ":${ZDOTDIR:-unset})\n");
}

// Paths are relative to dir, and folders are listed along with files. A set makes two listings
// comparable whatever order the iterator walks in.
std::set<std::string> listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(entry.path(), dir).string());
    return names;
}

} // namespace

TEST(ZshStartup, UserFilesRunInZshOrderWithTheirOwnFolder)
{
    ZshSession zsh(160, 24);
    zsh.setUserDir(zsh.home() / ".config" / "zsh");
    writeNotingFiles(zsh);
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
    // print -l puts each entry on a line of its own, with the value ZDOTDIR has at the prompt as
    // the last one.
    ASSERT_TRUE(zsh.run("print -rl -- $LOADED now:$ZDOTDIR"));
    const std::string dir = zsh.userDir().string();
    // One search for the joined lines checks the order as well: an entry that is missing, swapped
    // or squeezed in between breaks the match.
    const std::string expected =
        "zshenv:" + dir + "\nzprofile:" + dir + "\nzshrc:" + dir + "\nzlogin:" + dir + "\nnow:" + dir + "\n";
    EXPECT_NE(zsh.screenText().find(expected), std::string::npos) << zsh.screenText();
}

TEST(ZshStartup, NonLoginShellRunsOnlyItsFiles)
{
    ZshSession zsh(160, 24);
    zsh.setUserDir(zsh.home() / ".config" / "zsh");
    writeNotingFiles(zsh);
    ASSERT_TRUE(zsh.start(/*login=*/false));
    ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
    ASSERT_TRUE(zsh.run("print -rl -- $LOADED now:$ZDOTDIR"));
    const std::string dir = zsh.userDir().string();
    // Only login shells read .zprofile and .zlogin, so the zshrc line must follow the zshenv line
    // directly although all four files exist.
    EXPECT_NE(zsh.screenText().find("zshenv:" + dir + "\nzshrc:" + dir + "\nnow:" + dir + "\n"), std::string::npos)
        << zsh.screenText();
}

TEST(ZshStartup, HomeAsTheUserFolderLeavesZdotdirUnset)
{
    ZshSession zsh(160, 24);
    writeNotingFiles(zsh);
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
    // Without the colon, ${ZDOTDIR-unset} gives "unset" only if the variable doesn't exist; an
    // empty one would print a bare "now:". The j flag joins the entries with blanks, so everything
    // is compared as one line.
    ASSERT_TRUE(zsh.run("print -r -- \"${(j: :)LOADED} / now:${ZDOTDIR-unset}\""));
    EXPECT_NE(zsh.screenText().find("zshenv:unset zprofile:unset zshrc:unset zlogin:unset / now:unset"),
              std::string::npos)
        << zsh.screenText();
}

TEST(ZshStartup, UserEnvFileMayMoveTheFolderOfTheOthers)
{
    ZshSession zsh(160, 24);
    const fs::path moved = zsh.home() / "dots";
    // zsh reads .zshenv before the other files, so the folder exported here decides where .zshrc
    // is looked for.
    zsh.writeUserFile(".zshenv", "export ZDOTDIR=$HOME/dots\n");
    fs::create_directories(moved);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the shell starts.
    std::ofstream(moved / ".zshrc") << "alias moved='print FROM-MOVED-FOLDER'\n";
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
    // The typed line holds neither the alias's output nor the expanded path, so its echo on the
    // screen can't satisfy the checks below.
    ASSERT_TRUE(zsh.run("moved; print -r -- now:$ZDOTDIR"));
    EXPECT_NE(zsh.screenText().find("FROM-MOVED-FOLDER"), std::string::npos) << zsh.screenText();
    EXPECT_NE(zsh.screenText().find("now:" + moved.string()), std::string::npos) << zsh.screenText();
}

TEST(ZshStartup, KeptPromptStaysTheUsersWithMarksAdded)
{
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("keep"));
    zsh.writeUserFile(".zshrc", "PROMPT='custom> '\nalias ll='print ALIAS-WORKS'\nmyfunc() { print FUNC-WORKS }\n");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
    EXPECT_EQ(zsh.cursorLine(), "custom>");
    // Taken before the command runs, so that the events compared below leave out those of the
    // start-up and the first prompt.
    const size_t from = zsh.reportCount();
    ASSERT_TRUE(zsh.run("ll; myfunc"));
    EXPECT_NE(zsh.screenText().find("ALIAS-WORKS\nFUNC-WORKS\ncustom>"), std::string::npos) << zsh.screenText();
    const QString home = QString::fromStdString(std::filesystem::canonical(zsh.home()).string());
    // The whole sequence must match, order included: the command line, its output, its end, then
    // the folder and the next prompt. The status 0 is that of myfunc, the last command on the
    // line.
    EXPECT_EQ(zsh.events(from),
              (std::vector<ShellEvent>{ShellEvent::currentCommand(QStringLiteral("ll; myfunc")),
                                       ShellEvent::outputStart(), ShellEvent::commandEnd(0), ShellEvent::cwd(home),
                                       ShellEvent::promptStart(), ShellEvent::inputStart()}));
    // The prompt text itself is unchanged: only the invisible marks were put around it.
    ASSERT_TRUE(zsh.run("print -r -- \"[${PROMPT//$'\\e'[^$'\\a']#$'\\a'}]\""));
    // The substitution cuts out each sequence from its ESC to its BEL, leaving an empty %{%} pair
    // on either side of the user's text. zsh counts what stands between %{ and %} as having no
    // width; without the pair it would misjudge where the prompt ends.
    EXPECT_NE(zsh.screenText().find("[%{%}custom> %{%}]"), std::string::npos) << zsh.screenText();
}

TEST(ZshStartup, PromptFrameworkRebuildingItsPromptKeepsTheMarks)
{
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("keep"));
    // Like the frameworks: a hook that sets the whole prompt before every prompt, added at the first one.
    zsh.writeUserFile(".zshrc", "fw_prompt() { PROMPT=\"fw$((++n))> \" }\n"
                                "fw_init() { precmd_functions=(${precmd_functions:#fw_init} fw_prompt); fw_prompt }\n"
                                "precmd_functions+=(fw_init)\n");
    // fw_init takes itself off the hook list, puts fw_prompt at its end and builds the prompt at
    // once. From then on each prompt starts from a PROMPT that has lost whatever was added to it.
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(zsh.run("true"));
    // The first prompt and the three after "true" make 4, with one A and one B each. Fewer means a
    // rebuild dropped the marks, more that they piled up.
    EXPECT_EQ(zsh.count(133, "A"), 4u);
    EXPECT_EQ(zsh.count(133, "B"), 4u);
    // The number after "fw" grows with each rebuild, so only the fixed start is compared.
    EXPECT_TRUE(zsh.cursorLine().starts_with("fw")) << zsh.screenText();
}

TEST(ZshStartup, NestedShellsDoNotLoadTheIntegrationAgain)
{
    ZshSession zsh(120, 24);
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    struct Case {
        const char* name;
        std::string line;
    };
    // ${+functions[name]} is 1 if the function is defined and 0 if not, so "nested:0:unset" says
    // that the inner shell has no integration and sees no ZDOTDIR. The single quotes leave the
    // expansion to the inner shell.
    const Case cases[]{
        {"plain", "zsh -i -c 'print nested:${+functions[__quor_precmd_first]}:${ZDOTDIR-unset}'"},
        // Even pointed at the integration folder on purpose.
        {"pointed here",
         "ZDOTDIR=$QUORTERM_ZDOTDIR zsh -i -c 'print nested:${+functions[__quor_precmd_first]}:${ZDOTDIR-unset}'"},
        {"login", "zsh -l -i -c 'print nested:${+functions[__quor_precmd_first]}:${ZDOTDIR-unset}'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted afresh for each case, because the "clear" that ends the previous one is a
        // command with marks too.
        const size_t marks = zsh.count(133, "");
        ASSERT_TRUE(zsh.run(c.line));
        EXPECT_NE(zsh.screenText().find("nested:0:unset"), std::string::npos) << zsh.screenText();
        EXPECT_EQ(zsh.count(133, ""), marks + 4) << "only this shell's C, D, A and B";
        // Every case expects the same text, so the answer must leave the screen or the next case
        // would find this one's.
        ASSERT_TRUE(zsh.run("clear"));
    }
}

TEST(ZshStartup, UsersFilesAndTheIntegrationFolderAreLeftAsTheyWere)
{
    ZshSession zsh;
    // compinit keeps its dump in ${ZDOTDIR:-$HOME}: the user's folder, never the integration's.
    zsh.writeUserFile(".zshrc", "autoload -Uz compinit && compinit\n");
    // Listed before the shell starts, so that anything the session adds or removes shows up as a
    // difference.
    const std::set<std::string> shim = listing(zsh.shimDir());
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    ASSERT_TRUE(zsh.run("cd /tmp; quor prompt glitch; tabname x"));
    // No prompt follows "exit", so the test waits for the shell's end instead; the listings then
    // include what it writes while leaving.
    zsh.type("exit\r");
    ASSERT_TRUE(zsh.waitForExit());
    EXPECT_EQ(listing(zsh.shimDir()), shim);
    // An exact set: the file written above and compinit's dump, and nothing else left in the home
    // folder.
    EXPECT_EQ(listing(zsh.home()), (std::set<std::string>{".zshrc", ".zcompdump"}));
}

TEST(ZshStartup, SshShareWrapsSshUnlessTheUserHasTheirOwn)
{
    struct Case {
        const char* name;
        const char* share;
        std::string userRc;
        const char* expected;
    };
    // whence -w names the kind of thing a word would run. zsh looks for an alias before a function
    // and for a function before a command, so the user's alias must be what it reports. The "not
    // shared" case needs ssh installed, or the answer would be "ssh: none".
    const Case cases[]{
        {"shared", "1", "", "ssh: function"},
        {"not shared", "0", "", "ssh: command"},
        {"user alias", "1", "alias ssh='ssh -4'\n", "ssh: alias"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, since the variable and the .zshrc have to be in place
        // before the shell starts.
        ZshSession zsh;
        zsh.setEnv("QUORTERM_SSH_SHARE", c.share);
        zsh.writeUserFile(".zshrc", c.userRc);
        ASSERT_TRUE(zsh.start());
        ASSERT_TRUE(zsh.waitForPrompts(1));
        ASSERT_TRUE(zsh.run("whence -w ssh"));
        EXPECT_NE(zsh.screenText().find(c.expected), std::string::npos) << zsh.screenText();
    }
}
