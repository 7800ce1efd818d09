// The theme preview's content, its glow and scanlines, and its look for two contrasting themes.
#include "ui/theme/ThemePreview.h"

#include "Screenshot.h"
#include "core/theme/ThemeCatalog.h"
#include "ui/theme/Scanlines.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Joins the runs with nothing between them, so the spaces in the expected texts must come from the
// runs themselves.
QString textOf(const ThemePreview::Line& line)
{
    QString out;
    for (const ThemePreview::Run& run : line)
        out += run.text;
    return out;
}

// Grabs the widget at its preferred size, which keeps the pictures comparable between runs. The
// fixed 32-bit format gives the pixel checks plain RGB values.
QImage picture(ThemePreview& preview)
{
    preview.resize(preview.sizeHint());
    return preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

qint64 pixelsOf(const QImage& image, QRgb colour)
{
    qint64 n = 0;
    // Masking with 0xFFFFFF leaves out the alpha byte, so just red, green and blue must match.
    // Each comparison adds 0 or 1.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Rows of a white strip `height` px high that a scanline darkened.
std::vector<int> scanlineRows(int height, double opacity)
{
    // With height 0 the image is null and the loop below has no rows, so the result is empty.
    QImage image(4, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Scanlines::paint(painter, QRectF(0, 0, 4, height), opacity);
    // Ends the painting before the pixels are read.
    painter.end();
    std::vector<int> rows;
    // Column 1 stands for the whole row, and any change from white counts, however faint.
    for (int y = 0; y < height; ++y)
        if (image.pixel(1, y) != QColor(Qt::white).rgb())
            rows.push_back(y);
    return rows;
}

} // namespace

TEST(Scanlines, OneLineEveryThreePixelsAsLongAsItFits)
{
    struct Case {
        int height;
        std::vector<int> rows;
    };
    // Lines fall on rows 0, 3, 6 and so on while the row is inside the area. Height 7 still holds
    // row 6, while height 6 ends just before it.
    const Case cases[] = {{7, {0, 3, 6}}, {6, {0, 3}}, {1, {0}}, {0, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(scanlineRows(c.height, 1.0), c.rows) << c.height;

    // Black at 0.6 × the strength: white becomes 255 × (1 − 0.6).
    QImage image(1, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Scanlines::paint(painter, QRectF(0, 0, 1, 3), 1.0);
    painter.end();
    // 255 × 0.4 = 102, with a tolerance of 1 for rounding. Row 1 lies between two lines and stays
    // pure white.
    EXPECT_NEAR(qRed(image.pixel(0, 0)), 102, 1);
    EXPECT_EQ(qRed(image.pixel(0, 1)), 255);
}

TEST(Scanlines, BelowTheThresholdNothingIsDrawnAndTheOverlayHides)
{
    EXPECT_FALSE(Scanlines::isVisibleAt(0));
    EXPECT_FALSE(Scanlines::isVisibleAt(0.001));
    // NaN and negative strengths count as invisible, like zero.
    EXPECT_FALSE(Scanlines::isVisibleAt(std::nan("")));
    EXPECT_FALSE(Scanlines::isVisibleAt(-1));
    EXPECT_TRUE(Scanlines::isVisibleAt(0.002));
    // 0.6 × 0.002 = 0.0012; the tolerance allows for QColor storing alpha in whole steps.
    EXPECT_NEAR(Scanlines::lineColor(0.002).alphaF(), 0.0012, 1e-4);
    // 0.6 × 5 would be 3, so the alpha is limited to fully opaque.
    EXPECT_EQ(Scanlines::lineColor(5).alphaF(), 1.0f);
    EXPECT_TRUE(scanlineRows(7, 0.001).empty());

    QWidget host;
    // The host owns the overlay as its child and deletes it at the end of the test.
    auto* overlay = new Scanlines(0.3, &host);
    host.show();
    EXPECT_TRUE(overlay->isVisible());
    // The overlay lies on top of its host, so without this attribute it would take the clicks
    // meant for what is below.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    overlay->setOpacity(0);
    EXPECT_FALSE(overlay->isVisible());
    // Hiding is not final: a strength above the threshold brings the overlay back.
    overlay->setOpacity(0.2);
    EXPECT_TRUE(overlay->isVisible());
}

TEST(ThemePreview, TerminalLinesUseThePromptColoursAndTheWholePromptCharacter)
{
    CyberTheme theme = *ThemeCatalog::original(QStringLiteral("neon-tokyo"));
    // Three characters, so that a preview using just the first one would fail.
    theme.prompt.character = QStringLiteral("λ>>");
    const QList<ThemePreview::Line> lines = ThemePreview::terminalLines(theme);
    // An ASSERT, because the loop and the checks below index the lines directly.
    ASSERT_EQ(lines.size(), 6);
    const QStringList texts{
        QStringLiteral("╭─ ~/Developer/QuorTerm git:main*"),
        QStringLiteral("╰─λ>> ls -la"),
        QStringLiteral("drwxr-xr-x Sources/  build.sh  README.md"),
        QStringLiteral("warning: 1 file changed"),
        QStringLiteral("error: exit 1"),
        QStringLiteral("╰─[1] λ>> █"),
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(textOf(lines[i]), texts[i]) << i;
    const auto c = [](std::uint32_t hex) { return CyberTheme::color(hex); };
    EXPECT_EQ(lines[0][1], (ThemePreview::Run{QStringLiteral("~/Developer/QuorTerm"), c(theme.prompt.path), true}));
    // The run includes the space after the prompt. The same prompt takes the ok colour here and
    // the fail colour in the last line, where [1] stands before it.
    EXPECT_EQ(lines[1][1], (ThemePreview::Run{QStringLiteral("λ>> "), c(theme.prompt.ok), false}));
    EXPECT_EQ(lines[5][1], (ThemePreview::Run{QStringLiteral("[1] λ>> "), c(theme.prompt.fail), false}));
    EXPECT_EQ(lines[5][2].color, c(theme.cursor));
}

TEST(ThemePreview, AnAnsiOverrideColoursTheListingAndThePaletteStrip)
{
    CyberTheme theme = *ThemeCatalog::original(QStringLiteral("neon-tokyo"));
    // Taken before the override is set, as the reference for the check that the colours really
    // changed.
    const CyberTheme::Palette derived = theme.ansi();
    std::vector<std::uint32_t> custom;
    // Gives 16 distinct colours, from 0x102030 to 0x3D6B99. No channel overflows into the next,
    // and being distinct they can be counted separately in the picture.
    for (std::uint32_t i = 0; i < 16; ++i)
        custom.push_back(0x102030 + i * 0x030507);
    theme.ansiOverride = custom;
    // Keeps darkened rows out of the pixel counts.
    theme.scanlines = 0;

    const QList<ThemePreview::Line> lines = ThemePreview::terminalLines(theme);
    EXPECT_EQ(lines[2][1].color, CyberTheme::color(custom[4]));
    EXPECT_EQ(lines[2][2].color, CyberTheme::color(custom[2]));
    EXPECT_EQ(lines[3][0].color, CyberTheme::color(custom[3]));
    EXPECT_EQ(lines[4][0].color, CyberTheme::color(custom[1]));
    // Without this, the checks above could pass with an ignored override that happened to equal
    // the derived colour.
    EXPECT_NE(lines[2][1].color, CyberTheme::color(derived[4]));

    ThemePreview preview(theme);
    const QImage image = picture(preview);
    for (std::uint32_t colour : custom)
        EXPECT_GE(pixelsOf(image, colour), 18 * 12) << std::hex << colour;
}

TEST(ThemePreview, TheScanlinesLieOverTheTerminalSampleOnly)
{
    CyberTheme theme = *ThemeCatalog::original(QStringLiteral("amber-phosphor"));
    ThemePreview preview(theme);
    preview.resize(preview.sizeHint());
    // A child widget counts as visible just while its parent is shown.
    preview.show();
    ASSERT_TRUE(preview.scanlines()->isVisible());
    EXPECT_EQ(preview.scanlines()->geometry(), preview.terminalRect().toAlignedRect());
    EXPECT_DOUBLE_EQ(preview.scanlines()->opacity(), 0.15);
    EXPECT_LT(preview.terminalRect().bottom(), preview.cardRect().top());

    // Drawn: in the title bar, every third row from the sample's top is darker than the others.
    const QImage image = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect sample = preview.terminalRect().toAlignedRect();
    // Close to the right edge of the sample, where the column is meant to cross an even
    // background.
    const int x = sample.right() - 4;
    // Row 7 is no scanline, as 7 % 3 = 1, so it supplies the undarkened colour.
    const QRgb plain = image.pixel(x, sample.top() + 7);
    // Covers rows 5 to 19, of which 6, 9, 12, 15 and 18 must be darker.
    for (int y = sample.top() + 5; y < sample.top() + 20; ++y) {
        const bool line = (y - sample.top()) % 3 == 0;
        EXPECT_EQ(image.pixel(x, y) != plain, line) << "row " << y - sample.top();
        if (line) {
            EXPECT_LT(qRed(image.pixel(x, y)), qRed(plain));
        }
    }

    theme.scanlines = 0;
    // Changes the theme of a preview that is already shown, so the overlay has to follow without a
    // new widget.
    preview.setTheme(theme);
    EXPECT_FALSE(preview.scanlines()->isVisible());
}

TEST(ThemePreview, WithoutGlowTheCardCastsNoShadow)
{
    CyberTheme theme = *ThemeCatalog::original(QStringLiteral("neon-tokyo"));
    const QRgb panel = CyberTheme::color(theme.panel).rgb();
    // Pixels of the panel just outside the card, beside its left edge, clear of its 2-px outline.
    const auto besideCard = [&](double glow) {
        theme.glow = glow;
        ThemePreview preview(theme);
        const QImage image = picture(preview);
        // Read after picture(), which resizes the preview, so that the rectangle fits the grabbed
        // image.
        const QRect card = preview.cardRect().toAlignedRect();
        int lit = 0;
        // Checks three columns, 5 to 3 px left of the card, and leaves out 6 rows at the top and
        // bottom to stay clear of the corners.
        for (int y = card.top() + 6; y < card.bottom() - 6; ++y)
            for (int x = card.left() - 5; x < card.left() - 2; ++x)
                lit += (image.pixel(x, y) & 0xFFFFFF) != (panel & 0xFFFFFF);
        return lit;
    };
    // Without glow each checked pixel is exactly the panel colour; with full glow at least one
    // differs.
    EXPECT_EQ(besideCard(0), 0);
    EXPECT_GT(besideCard(1), 0);
}

TEST(ThemePreview, RendersAsReviewedForNeonTokyo)
{
    ThemePreview preview(*ThemeCatalog::original(QStringLiteral("neon-tokyo")));
    // Compares the picture with the one stored under this name, so a deliberate change of look
    // needs a new reference.
    Screenshot::expectMatches(picture(preview), QStringLiteral("preview-neon-tokyo"));
}

TEST(ThemePreview, RendersAsReviewedForAmberPhosphorWithScanlines)
{
    ThemePreview preview(*ThemeCatalog::original(QStringLiteral("amber-phosphor")));
    preview.show(); // the scanlines are a child widget
    Screenshot::expectMatches(picture(preview), QStringLiteral("preview-amber-phosphor"));
}
