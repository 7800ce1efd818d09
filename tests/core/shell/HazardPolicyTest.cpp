#include "core/shell/HazardPolicy.h"

#include "ShellPrinters.h"
#include "platform/Defaults.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

QStringList characters(const char* text)
{
    QStringList out;
    for (const QChar ch : QString::fromUtf8(text))
        out.append(QString(ch));
    return out;
}

} // namespace

TEST(HazardPolicy, Sanitize)
{
    QString twenty;
    QStringList firstSixteen;
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("host%1").arg(i);
        twenty += name + u',';
        if (i < 16)
            firstSixteen.append(name);
    }
    struct Case {
        const char* name;
        QString list;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"stars, case and empty items",
         QStringLiteral("*prod*,*PRD* live,,* ??"),
         {QStringLiteral("*prod*"), QStringLiteral("*PRD*"), QStringLiteral("live")}},
        {"line feeds separate", QStringLiteral("a\nb\n\nc"), {"a", "b", "c"}},
        {"first sixteen", twenty, firstSixteen},
        {"64 characters kept", QString(70, u'x'), {QString(64, u'x')}},
        {"other characters vanish", QStringLiteral("db\tprod"), {QStringLiteral("dbprod")}},
        {"no injection into the state file", QStringLiteral("a;rm$(x)`y`|z"), {QStringLiteral("armxyz")}},
        {"accented letter goes whole", QStringLiteral("cafe\u0301-01"), {QStringLiteral("caf-01")}},
        {"duplicates dropped, case matters", QStringLiteral("prod PROD prod"), {"prod", "PROD"}},
        {"duplicate after cleaning", QStringLiteral("prod pr\u00F6od"), {"prod"}},
        {"only wildcards after cleaning", QStringLiteral("*!?"), {}},
        {"empty", QString(), {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HazardPolicy::sanitize(row.list), row.expected);
    }
}

TEST(HazardPolicy, Matches)
{
    struct Case {
        const char* host;
        QStringList patterns;
        bool matches;
    };
    const std::vector<Case> cases{
        {"web-PROD-01", {"*prod*"}, true},
        {"web-prod-01", {"*PROD*"}, true},
        {"prd", {"*prd*"}, true},
        {"live", {"?live"}, false},
        {"xlive", {"?live"}, true},
        {"db.live.example", {"*stage*", "*live*"}, true},
        {"staging", {"*prod*", "*prd*", "*live*"}, false},
        {"anything", {}, false},
        {"", {"*"}, true},
        {"", {"**"}, true},
        {"", {"?"}, false},
        {"", {"a*"}, false},
        {"db1", {"db?"}, true},
        {"db12", {"db?"}, false},
        {"prod", {"prod"}, true},
        {"prod2", {"prod"}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.host) + " ~ " + row.patterns.join(u',').toStdString());
        EXPECT_EQ(HazardPolicy::matches(QString::fromUtf8(row.host), row.patterns), row.matches);
    }
}

TEST(HazardPolicy, GlobBacktracksToTheLastStar)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const std::vector<Case> cases{
        {"*a*b", "xaxxb", true},  {"*ab", "aab", true}, // the star must give back a character
        {"a*b*c", "abbbc", true}, {"a*b*c", "abbbd", false}, {"*", "", true},     {"", "", true},
        {"", "a", false},         {"a*", "a", true},         {"?*?", "ab", true}, {"?*?", "a", false},
        {"*x*", "*x*", true}, // a star in the text is matched literally first
        {"a?c", "a?c", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.pattern) + " ~ " + row.text);
        EXPECT_EQ(HazardPolicy::glob(characters(row.pattern), characters(row.text)), row.matches);
    }
}

TEST(HazardPolicy, StateFileText)
{
    EXPECT_EQ(HazardPolicy::stateFile(true, HazardPolicy::defaultPatterns),
              QStringLiteral("on\n*prod*,*prd*,*live*\n"));
    EXPECT_EQ(HazardPolicy::stateFile(false, QString()), QStringLiteral("off\n\n"));
    EXPECT_EQ(HazardPolicy::stateFile(true, QStringLiteral("db\nweb;rm *,*")), QStringLiteral("on\ndb,webrm\n"));
}

TEST(HazardPolicy, StateFileFromSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    EXPECT_EQ(HazardPolicy::stateFile(defaults), QStringLiteral("off\n*prod*,*prd*,*live*\n"));

    defaults.set(HazardPolicy::autoKey, true);
    defaults.set(HazardPolicy::patternsKey, QStringLiteral("*db*, *edge*"));
    EXPECT_EQ(HazardPolicy::stateFile(defaults), QStringLiteral("on\n*db*,*edge*\n"));

    defaults.set(HazardPolicy::patternsKey, QString());
    EXPECT_EQ(HazardPolicy::stateFile(defaults), QStringLiteral("on\n\n")); // cleared on purpose

    defaults.set(HazardPolicy::patternsKey, QStringList{QStringLiteral("*db*")});
    EXPECT_EQ(HazardPolicy::stateFile(defaults), QStringLiteral("on\n*prod*,*prd*,*live*\n"));
}

TEST(HazardPolicy, WritesTheStateFileIntoANewFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    defaults.set(HazardPolicy::autoKey, true);
    const QString folder = dir.filePath(QStringLiteral("state/nested"));

    HazardPolicy::writeStateFile(folder, defaults);
    QFile file(folder + QStringLiteral("/prompt-hazard"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("on\n*prod*,*prd*,*live*\n"));
    file.close();

    defaults.set(HazardPolicy::autoKey, false);
    HazardPolicy::writeStateFile(folder, defaults);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("off\n*prod*,*prd*,*live*\n"));
}

TEST(HazardPolicy, UnwritableFolderIsIgnored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    QFile blocker(dir.filePath(QStringLiteral("state")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    HazardPolicy::writeStateFile(blocker.fileName(), defaults);
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}
