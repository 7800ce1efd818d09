/*
 * Puts files on disk, has a ThemeLibrary load them, and checks the catalog, the error map and the
 * revision that result. A case usually writes its files first and then calls reload(), which takes
 * in the folder before it returns, so no event loop is needed. User themes, edits of built-in
 * themes and problems end up in separate places, and the tests check that one bad file does not
 * keep the others from loading. The ordering tested first matters to the rest, because the order
 * of the file names decides which of two files with the same id is kept.
 */
#include "LibraryTestSupport.h"
#include "core/base/AppIdentity.h"
#include "core/shell/ScopedEnv.h"
#include "core/theme/CanonicalOrder.h"

#include <QSignalSpy>
#include <sys/stat.h>

namespace {

struct File {
    QString name;
    QByteArray bytes;
};

// An expected problem: its key and the start of its text (the rest may quote a parser or the system).
struct Problem {
    std::string key;
    std::string startsWith;
};

// Equal sizes plus the presence of each expected key prove that the two sets of keys match,
// provided the expected keys are distinct. A fatal check in here leaves this helper alone; the
// calling test goes on.
void expectProblems(const QMap<QString, QString>& errors, const std::vector<Problem>& expected)
{
    ASSERT_EQ(errors.size(), qsizetype(expected.size())) << ::testing::PrintToString(entriesOf(errors));
    for (const Problem& problem : expected) {
        const QString key = QString::fromStdString(problem.key);
        ASSERT_TRUE(errors.contains(key)) << problem.key;
        EXPECT_TRUE(errors.value(key).startsWith(QString::fromStdString(problem.startsWith)))
            << problem.key << ": " << errors.value(key).toStdString();
    }
}

} // namespace

TEST(CanonicalOrder, ComparesCodePointsOfTheComposedForm)
{
    struct Case {
        QString before;
        QString after;
    };
    // The emoji's first UTF-16 unit is 0xD83D, below 0xFF5E, yet its code point 0x1F600 is above
    // it. The decomposed e starts with 0x65, below "f" at 0x66, but composes to 0xE9. "Z" (0x5A)
    // before "a" (0x61) shows that case is not folded.
    const Case cases[] = {
        {QStringLiteral("a"), QStringLiteral("b")},
        // UTF-16 puts the surrogate pair of U+1F600 before U+FF5E.
        {QStringLiteral("\uFF5E"), QStringLiteral("\U0001F600")},
        // A decomposed e + acute composes to U+00E9, after "f".
        {QStringLiteral("f"), QStringLiteral("e\u0301")},
        {QStringLiteral("Z"), QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(CanonicalOrder::less(c.before, c.after))
            << c.before.toStdString() << " < " << c.after.toStdString();
        EXPECT_FALSE(CanonicalOrder::less(c.after, c.before));
    }
    // Two spellings of one composed character are neither before nor after each other, so they
    // count as equal in the order.
    EXPECT_FALSE(CanonicalOrder::less(QStringLiteral("\u00E9"), QStringLiteral("e\u0301")));
    EXPECT_FALSE(CanonicalOrder::less(QStringLiteral("e\u0301"), QStringLiteral("\u00E9")));
}

TEST_F(LibraryTest, LoadsUserThemesByTheRulesOfTheFolder)
{
    struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<std::string> ids;
        std::vector<Problem> problems;
    };
    const QByteArray notJSON = "{ this is not json";
    // In the first row a.quortheme takes the id user-neon-tokyo, so b.quortheme, which asks for
    // that very id, is refused. The second row writes b before a to show that the order of
    // creation has no say. In the code-point row the names sort as a, b, f, U+00E9, U+FF5E,
    // U+1F600, which gives the ids a, b, f, e, d, c. Files with other extensions, and the bare
    // name .quortheme, are neither loaded nor reported.
    const Case cases[] = {
        {"a built-in id gets the user- prefix; the prefixed id is not free either",
         {{QStringLiteral("a.quortheme"), themeDocument(QStringLiteral("neon-tokyo"))},
          {QStringLiteral("b.quortheme"), themeDocument(QStringLiteral("user-neon-tokyo"))}},
         {"user-neon-tokyo"},
         {{"b.quortheme", "duplicate id \"user-neon-tokyo\" \u2014 skipped"}}},
        {"the earlier file of two with one id wins",
         {{QStringLiteral("b.quortheme"), themeDocument(QStringLiteral("same"))},
          {QStringLiteral("a.quortheme"), themeDocument(QStringLiteral("same"))}},
         {"same"},
         {{"b.quortheme", "duplicate id \"same\" \u2014 skipped"}}},
        {"only the exact extension counts",
         {{QStringLiteral("x.QUORTHEME"), notJSON},
          {QStringLiteral("x.json"), notJSON},
          {QStringLiteral("notes.txt"), notJSON},
          {QStringLiteral(".quortheme"), notJSON},
          {QStringLiteral("bad.quortheme"), notJSON},
          {QStringLiteral("good.quortheme"), themeDocument(QStringLiteral("good"))}},
         {"good"},
         {{"bad.quortheme", "Not valid JSON: "}}},
        {"without an id the file name is slugged",
         {{QStringLiteral("My Theme.quortheme"), themeDocument(std::nullopt)}},
         {"my-theme"},
         {}},
        {"every problem of a file is listed against it",
         {{QStringLiteral("two.quortheme"),
           R"({"schema": 2, "name": "", "colors": {"background": "#04080F", "text": "#E8EEF7", "accent": "#00F0FF"}})"}},
         {},
         {{"two.quortheme", "schema 2 is not supported (this QuorTerm reads schema 1)\nname must not be empty"}}},
        {"file-name order is code-point order of the composed names",
         {{QStringLiteral("\U0001F600.quortheme"), themeDocument(QStringLiteral("c"))},
          {QStringLiteral("\uFF5E.quortheme"), themeDocument(QStringLiteral("d"))},
          {QStringLiteral("e\u0301.quortheme"), themeDocument(QStringLiteral("e"))},
          {QStringLiteral("f.quortheme"), themeDocument(QStringLiteral("f"))},
          {QStringLiteral("b.quortheme"), themeDocument(QStringLiteral("b"))},
          {QStringLiteral("a.quortheme"), themeDocument(QStringLiteral("a"))}},
         {"a", "b", "f", "e", "d", "c"},
         {}},
        {"the order decides which of one id wins",
         {{QStringLiteral("\U0001F600.quortheme"), themeDocument(QStringLiteral("same"))},
          {QStringLiteral("\uFF5E.quortheme"), themeDocument(QStringLiteral("same"))}},
         {"same"},
         {{"\U0001F600.quortheme", "duplicate id \"same\" \u2014 skipped"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts without the files of the row before. The library object is kept, so
        // reload() also has to drop the themes and errors it held from that row.
        QDir(themesPath()).removeRecursively();
        for (const File& file : c.files)
            putTheme(file.name, file.bytes);
        library->reload();
        // The ids are compared as a list, so their order counts as well as their presence.
        EXPECT_EQ(idsOf(catalog().user()), c.ids);
        expectProblems(library->errors(), c.problems);
        for (const CyberTheme& theme : catalog().user()) {
            EXPECT_FALSE(theme.isBuiltIn);
            ASSERT_TRUE(theme.sourcePath.has_value());
            EXPECT_EQ(QFileInfo(*theme.sourcePath).absolutePath(), QFileInfo(themesPath()).absoluteFilePath());
        }
    }
}

TEST_F(LibraryTest, ReportsEntriesThatAreNoThemeFileWithoutReadingThem)
{
    // The directory and the pipe both carry the right extension, so the name alone would let them
    // through; it is the kind of entry that rules them out.
    ASSERT_TRUE(QDir().mkpath(themePath(QStringLiteral("folder.quortheme"))));
    // A pipe would block a reader forever.
    ASSERT_EQ(::mkfifo(themePath(QStringLiteral("pipe.quortheme")).toUtf8().constData(), 0600), 0);
    // One byte over the limit. The content is white space, which would be reported as an empty
    // file if it were parsed, so the message about the size shows that the size is checked first.
    putTheme(QStringLiteral("huge.quortheme"), QByteArray(ThemeLibrary::maxFileSize + 1, ' '));
    putTheme(QStringLiteral("fine.quortheme"), themeDocument(QStringLiteral("fine")));

    library->reload();

    EXPECT_EQ(idsOf(catalog().user()), std::vector<std::string>{"fine"});
    expectProblems(library->errors(),
                   {{"folder.quortheme", "The file \u201Cfolder.quortheme\u201D is not a regular file"},
                    {"pipe.quortheme", "The file \u201Cpipe.quortheme\u201D is not a regular file"},
                    {"huge.quortheme", "The file \u201Chuge.quortheme\u201D is too large for a theme"}});
}

TEST_F(LibraryTest, LoadsOverridesUnderTheirFileNamesId)
{
    // Encoding the edited toxic theme keeps its id in the JSON, while the file below is named
    // matrix. The loaded override must therefore have the id matrix but the name from the JSON.
    CyberTheme edited = builtIn(QStringLiteral("toxic"));
    edited.name = QStringLiteral("My Toxic");
    // An override whose JSON names another id still edits the built-in its file is named after.
    putOverride(QStringLiteral("matrix.quortheme"), ThemeCodec::encode(edited).value());
    // These three files hold the same invalid text, yet one alone is reported. A name that matches
    // no built-in theme and a different extension are both passed over in silence; neon-tokyo is a
    // built-in id, so its file is read and fails, with the folder as part of its key.
    putOverride(QStringLiteral("no-such-builtin.quortheme"), "not even json");
    putOverride(QStringLiteral("neon-tokyo.quortheme"), "not even json");
    putOverride(QStringLiteral("synthwave.json"), "not even json");

    library->reload();

    ASSERT_EQ(catalog().overrides().size(), 1);
    const CyberTheme matrix = catalog().overrides().value(QStringLiteral("matrix"));
    EXPECT_EQ(matrix.id, QStringLiteral("matrix"));
    EXPECT_EQ(matrix.name, QStringLiteral("My Toxic"));
    // An edited built-in still counts as built-in and carries no source path, unlike a user theme,
    // which must have one.
    EXPECT_TRUE(matrix.isBuiltIn);
    EXPECT_FALSE(matrix.sourcePath.has_value());
    EXPECT_EQ(catalog().find(QStringLiteral("matrix"))->name, QStringLiteral("My Toxic"));
    expectProblems(library->errors(), {{"Overrides/neon-tokyo.quortheme", "Not valid JSON: "}});
    EXPECT_TRUE(catalog().user().isEmpty());
}

TEST_F(LibraryTest, EveryReloadReplacesTheCatalogAndErrorsAndRaisesTheRevisionByOne)
{
    // The spies have to be connected before the first reload, or the final counts would fall short
    // of three.
    QSignalSpy revisions(library.get(), &ThemeLibrary::revisionChanged);
    QSignalSpy errorChanges(library.get(), &ThemeLibrary::errorsChanged);
    EXPECT_EQ(library->revision(), 0);
    EXPECT_TRUE(library->errors().isEmpty());

    putTheme(QStringLiteral("mine.quortheme"), "{");
    library->reload();
    EXPECT_EQ(library->revision(), 1);
    EXPECT_TRUE(library->errors().contains(QStringLiteral("mine.quortheme")));
    EXPECT_TRUE(catalog().user().isEmpty());

    putTheme(QStringLiteral("mine.quortheme"), themeDocument(QStringLiteral("mine")));
    library->reload();
    EXPECT_EQ(library->revision(), 2);
    EXPECT_TRUE(library->errors().isEmpty());
    EXPECT_EQ(idsOf(catalog().user()), std::vector<std::string>{"mine"});

    // A missing folder is an empty library, not a problem.
    QDir(themesPath()).removeRecursively();
    library->reload();
    EXPECT_EQ(library->revision(), 3);
    EXPECT_TRUE(catalog().user().isEmpty());
    EXPECT_TRUE(library->errors().isEmpty());
    EXPECT_EQ(revisions.count(), 3);
    // The errors were already empty after the second reload and stay so in the third, yet the
    // signal is sent again: it marks a reload, not a difference in content.
    EXPECT_EQ(errorChanges.count(), 3);
}

TEST_F(LibraryTest, KeepsAThemesOwnFileWhateverItIsCalled)
{
    struct Case {
        const char* what;
        std::optional<QString> sourcePath;
        QString expected;
    };
    // The theme's own path is kept when its file lies directly in the themes folder; otherwise the
    // id gives the name, here night.quortheme. Dot segments are resolved before comparing, so
    // "/./x/../Mine.quortheme" counts as Mine.quortheme in that folder. The overrides folder lies
    // inside the themes folder by default, so a plain comparison of path beginnings would not be
    // enough.
    const Case cases[] = {
        {"no file yet", std::nullopt, themePath(QStringLiteral("night.quortheme"))},
        {"a hand-named file of the folder", themePath(QStringLiteral("My Night.quortheme")),
         themePath(QStringLiteral("My Night.quortheme"))},
        {"the folder spelt with dot segments", themesPath() + QStringLiteral("/./x/../Mine.quortheme"),
         themePath(QStringLiteral("Mine.quortheme"))},
        {"a file elsewhere", root.filePath(QStringLiteral("Downloads/night.quortheme")),
         themePath(QStringLiteral("night.quortheme"))},
        {"a file in the overrides folder", overridePath(QStringLiteral("night.quortheme")),
         themePath(QStringLiteral("night.quortheme"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CyberTheme theme = builtIn(QStringLiteral("toxic"));
        theme.id = QStringLiteral("night");
        theme.isBuiltIn = false;
        theme.sourcePath = c.sourcePath;
        EXPECT_EQ(library->fileURL(theme), QUrl::fromLocalFile(c.expected));
    }
}

TEST(ThemeLibraryFolder, DefaultsToTheThemesFolderOfTheSupportFolder)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ScopedEnv env;
    // The variable must be set before the library is constructed, because the folder is already
    // derived from it when folder() is first asked, ahead of start().
    env.set("XDG_DATA_HOME", data.path().toUtf8());

    ThemeLibrary library;
    EXPECT_EQ(library.folder(), data.filePath(QStringLiteral("QuorTerm/Themes")));
    EXPECT_EQ(library.overridesFolder(), data.filePath(QStringLiteral("QuorTerm/Themes/Overrides")));
    EXPECT_FALSE(QFileInfo::exists(library.folder())) << "construction creates nothing";

    // Starting creates the themes folder and does one reload before it returns, hence revision 1.
    library.start();
    EXPECT_TRUE(QFileInfo(library.folder()).isDir());
    EXPECT_EQ(library.revision(), 1);
}
