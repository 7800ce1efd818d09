// scripts/check-layers.sh run on a copy of src/ that gains one file with one include: an include that
// goes up a layer or a room fails however it is spelled, one that goes down passes.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The -1 stands for a run that gave no verdict; it equals neither the 0 nor the 1 the test
// expects, so such a run can't pass for either.
struct CheckRun {
    int exitCode = -1;
    QString complaints;
};

CheckRun checkLayers(const QString& src)
{
    QProcess check;
    check.start(QStringLiteral(QUORTERM_SOURCE_DIR "/scripts/check-layers.sh"),
                {QStringLiteral("--qt-headers"), QStringLiteral(QUORTERM_QT_HEADERS), QStringLiteral("--src"), src});
    // Also false if the script could not be started. The QProcess destructor kills a script that
    // is still running.
    if (!check.waitForFinished(120'000))
        return {};
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    return {check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1,
            QString::fromUtf8(check.readAllStandardError())};
}

} // namespace

TEST(CheckLayers, JudgesAnIncludeByTheFileItNames)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const std::filesystem::path src = std::filesystem::path(tree.path().toStdString()) / "src";
    // The probes are written into this copy, which goes away with the temporary folder; the real
    // tree is only read.
    std::filesystem::copy(QUORTERM_SOURCE_DIR "/src", src, std::filesystem::copy_options::recursive);
    // Without a clean start, an exit code of 1 below could come from the tree instead of the
    // probe, so the test stops here.
    ASSERT_EQ(checkLayers(QString::fromStdString(src.string())).exitCode, 0) << "the tree itself must pass";

    struct Case {
        const char* name;
        const char* file; // a new file under src/
        const char* include;
        const char* complaint; // nullptr: the check passes
    };
    // Relative paths count from the probe's folder: from src/core/base, ../../ui/kit/ChromeStyle.h
    // goes up to src/ and down into ui/kit, while one more ../ leaves src/. Where a complaint is
    // given with its position, the line is 1 because the include is all the probe holds.
    const Case cases[] = {
        {"up a layer by a relative path", "core/base/Probe.cpp", "\"../../ui/kit/ChromeStyle.h\"",
         "src/core/base/Probe.cpp:1: ../../ui/kit/ChromeStyle.h: core does not include ui"},
        {"up a layer by its path", "core/base/Probe.cpp", "\"ui/kit/ChromeStyle.h\"",
         "src/core/base/Probe.cpp:1: ui/kit/ChromeStyle.h: core does not include ui"},
        {"up a layer in brackets", "core/base/Probe.cpp", "<ui/kit/ChromeStyle.h>", "core does not include ui"},
        {"vt into core by a relative path", "vt/screen/Probe.cpp", "\"../../core/base/Csv.h\"",
         "vt does not include core"},
        {"up a room by a relative path", "core/base/Probe.cpp", "\"../theme/ThemeCodec.h\"",
         "core/base includes core/theme, which is not below it"},
        {"up a room of ui by a relative path", "ui/kit/Probe.cpp", "\"../term/TabCenter.h\"",
         "ui/kit includes ui/term, which is not below it"},
        {"the window's bars into the window", "ui/chrome/Probe.cpp", "\"ui/window/ContentView.h\"",
         "ui/chrome includes ui/window, which is not below it"},
        {"the commands into the application", "ui/commands/Probe.cpp", "\"ui/app/QuorTermApp.h\"",
         "ui/commands includes ui/app, which is not below it"},
        {"out of src/", "core/base/Probe.cpp", "\"../../../tests/support/TestLoop.h\"", "climbs out of src/"},
        {"a widgets header in quotes in core", "core/base/Probe.cpp", "\"QtWidgets/QWidget\"",
         "core includes no QtWidgets or OpenGL"},
        {"down a room by a relative path", "ui/tabs/Probe.cpp", "\"../kit/ChromeStyle.h\"", nullptr},
        {"down a layer by a relative path", "ui/kit/Probe.cpp", "\"../../core/base/Csv.h\"", nullptr},
        {"the window into its bars and commands", "ui/window/Probe.cpp", "\"ui/commands/AppMenus.h\"", nullptr},
        {"beside itself", "core/base/Probe.cpp", "\"Blanks.h\"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path probe = src / c.file;
        // The stream is a temporary, so the probe is flushed and closed before the script reads
        // it.
        std::ofstream(probe) << "#include " << c.include << "\n";
        const CheckRun run = checkLayers(QString::fromStdString(src.string()));
        // Removed before the results are judged, so that a failed expectation leaves nothing
        // behind. A forbidden include still lying there would make the later cases that should
        // pass fail.
        std::filesystem::remove(probe);
        if (c.complaint) {
            // Exactly 1, so a script that crashed or ran out of time does not count as a refusal.
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.complaints.contains(QString::fromUtf8(c.complaint))) << run.complaints.toStdString();
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.complaints.toStdString();
        }
    }
}
