#include "ui/kit/FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A desktop whose "monospace" is a proportional face, as on machines where it resolves to a face Qt does
// not take for fixed pitch. Fonts load when the application starts, so each case runs in a child process.
void useProportionalMonospace(const QTemporaryDir& dir)
{
    const QByteArray conf = QByteArrayLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                              "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                              "  <cachedir>") +
                            dir.path().toUtf8() +
                            QByteArrayLiteral("</cachedir>\n"
                                              "  <match target=\"pattern\"><test name=\"family\"><string>monospace"
                                              "</string></test><edit name=\"family\" mode=\"assign\" "
                                              "binding=\"strong\"><string>DejaVu Sans</string></edit></match>\n"
                                              "</fontconfig>\n");
    const QString path = dir.filePath(QStringLiteral("fonts.conf"));
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
    std::fwrite(conf.constData(), 1, size_t(conf.size()), file);
    std::fclose(file);
    qputenv("FONTCONFIG_FILE", path.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Ends the child with a readable reason when `ok` is false.
void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Runs `body` in a fresh application on that desktop and exits with 0 when it returns.
template <typename Body> void onProportionalMonospaceDesktop(Body body)
{
    QTemporaryDir dir;
    useProportionalMonospace(dir);
    int argc = 1;
    char name[] = "ui_kit_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    body();
    std::exit(0);
}

void systemFontFallsBack()
{
    check(!QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).fixedPitch(),
          "the fixture did not make monospace proportional");
    const QFont font = FixedPitchFont::system();
    check(QFontInfo(font).fixedPitch(), "the fixed-pitch font is proportional");
    check(QFontInfo(font).family() == QLatin1String("DejaVu Sans Mono"), "not the installed mono face");
}

void sizeAndWeightAreKept()
{
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(17);
    mono.setWeight(QFont::DemiBold);
    check(FixedPitchFont::ensure(mono) == mono, "a fixed-pitch face was replaced");
    QFont sans(QStringLiteral("DejaVu Sans"));
    sans.setPixelSize(17);
    sans.setWeight(QFont::DemiBold);
    const QFont fixed = FixedPitchFont::ensure(sans);
    check(QFontInfo(fixed).fixedPitch(), "the fallback is proportional");
    check(fixed.pixelSize() == 17 && fixed.weight() == QFont::DemiBold, "the fallback lost the size or weight");
}

} // namespace

TEST(FixedPitchFontDeathTest, AProportionalMonospaceFallsBackToAFixedPitchFace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(onProportionalMonospaceDesktop(systemFontFallsBack), ::testing::ExitedWithCode(0), "");
}

TEST(FixedPitchFontDeathTest, AFixedPitchFaceIsKeptAndAFallbackKeepsSizeAndWeight)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(onProportionalMonospaceDesktop(sizeAndWeightAreKept), ::testing::ExitedWithCode(0), "");
}
