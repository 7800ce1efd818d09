// The chrome's outlined button and the symbols it draws.
#include "ui/kit/OutlineButton.h"

#include "ui/kit/SymbolIcon.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Renders symbols and buttons to images and judges them by counting pixels close to one colour, so
// the checks do not depend on exact glyph shapes. The same cyan goes into the drawing and into the
// count. Clicks are simulated to see whether a button's action runs, and size hints are compared
// between buttons with text, with a symbol and with both.
const QColor kCyan(0x00, 0xF0, 0xFF);

// Pixels that show the colour (mostly opaque, close to it).
int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // pixelColor returns the colour without the alpha multiplied in, so a soft edge pixel
            // still looks cyan and it is the alpha test that leaves it out. Empty pixels have
            // alpha 0 and so do not count as black either.
            const QColor c = image.pixelColor(x, y);
            count += c.alpha() > 128 && std::abs(c.red() - colour.red()) < 40 &&
                     std::abs(c.green() - colour.green()) < 40 && std::abs(c.blue() - colour.blue()) < 40;
        }
    return count;
}

} // namespace

TEST(SymbolIcon, EverySymbolOfTheThemeEditorIsDrawnInTheGivenColour)
{
    const char* const names[] = {
        "square.and.arrow.down", "plus.square.on.square",  "pencil",          "trash", "square.and.arrow.up",
        "arrow.uturn.backward",  "clock.arrow.circlepath", "checkmark.circle"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(SymbolIcon::exists(QString::fromLatin1(name)));
        const QImage picture = SymbolIcon::pixmap(QString::fromLatin1(name), 16, kCyan, 2.0).toImage();
        // A 16-point symbol at a device pixel ratio of 2 is 32 pixels on each side.
        EXPECT_EQ(picture.size(), QSize(32, 32));
        EXPECT_GT(pixelsOf(picture, kCyan), 20);
        // A part drawn in default black instead of the given colour would show up here.
        EXPECT_EQ(pixelsOf(picture, Qt::black), 0);
    }
    EXPECT_FALSE(SymbolIcon::exists(QStringLiteral("no.such.symbol")));
    // An unknown name gives a null pixmap, not a placeholder.
    EXPECT_TRUE(SymbolIcon::pixmap(QStringLiteral("no.such.symbol"), 16, kCyan).isNull());
}

TEST(OutlineButton, RunsItsActionOnlyWhileEnabled)
{
    int runs = 0;
    OutlineButton button(QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"), kCyan, [&] { ++runs; });
    // mouseClick aims at the centre of the widget, so the button gets its proper size first; no
    // layout does that here.
    button.resize(button.sizeHint());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

TEST(OutlineButton, MakesRoomForItsSymbolAndFadesWhenDisabled)
{
    // The unknown symbol makes this a text-only button, the baseline for the width added by a real
    // symbol.
    OutlineButton plain(QStringLiteral("Save"), QStringLiteral("no.such.symbol"), kCyan, {});
    OutlineButton symbol(QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"), kCyan, {});
    OutlineButton alone(QString(), QStringLiteral("square.and.arrow.down"), kCyan, {});
    EXPECT_GT(symbol.sizeHint().width(), plain.sizeHint().width());
    EXPECT_EQ(symbol.sizeHint().height(), plain.sizeHint().height());
    EXPECT_LT(alone.sizeHint().width(), plain.sizeHint().width());

    symbol.resize(symbol.sizeHint());
    const int enabled = pixelsOf(symbol.grab().toImage(), kCyan);
    symbol.setEnabled(false);
    // Full opacity is 255, so 0.35 leaves about 89, under the limit of 128 in pixelsOf.
    const int disabled = pixelsOf(symbol.grab().toImage(), kCyan);
    EXPECT_GT(enabled, 40);
    EXPECT_EQ(disabled, 0); // drawn at 0.35 over nothing, so no pixel is mostly opaque
}
