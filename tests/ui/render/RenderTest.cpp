#include "RenderFixture.h"
#include "TestApp.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/render/BoxDrawing.h"
#include "ui/term/TerminalView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

QImage renderFixture(TerminalView& view)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(12);
    view.setFont(f);
    RenderFixture::applyColors(view);
    view.resize(view.sizeForCells(56, 14));
    view.show();
    view.feed(RenderFixture::screen());
    EXPECT_TRUE(TestApp::settle(view));
    return view.grab(QRect(0, 0, 56 * view.cellWidth(), 14 * view.cellHeight())).toImage();
}

} // namespace

TEST(Render, FixtureScreenMatchesReference)
{
    TerminalView view;
    const QImage actual = renderFixture(view);
    ASSERT_FALSE(actual.isNull());
    const QString reference = QStringLiteral(QUORTERM_FIXTURES "/render/terminal-view.png");
    if (qEnvironmentVariableIntValue("QUORTERM_BLESS") == 1) {
        QDir().mkpath(QFileInfo(reference).absolutePath());
        ASSERT_TRUE(actual.save(reference));
        GTEST_SKIP() << "blessed " << reference.toStdString();
    }
    const QImage expected(reference);
    // Only a failing picture is kept, under a name of its own: parallel runs keep each other's.
    const auto keep = [&] {
        const QString path = QStringLiteral(QUORTERM_BINARY_DIR "/picture-failures/render-terminal-view-%1.png")
                                 .arg(QCoreApplication::applicationPid());
        QDir().mkpath(QFileInfo(path).absolutePath());
        actual.save(path);
        return path.toStdString();
    };
    ASSERT_FALSE(expected.isNull()) << "no reference image; run with QUORTERM_BLESS=1 and review it";
    ASSERT_EQ(actual.size(), expected.size()) << "actual image: " << keep();
    // Antialiasing may move by a shade between font stacks; a broken renderer changes far more.
    const RenderFixture::Diff d = RenderFixture::compare(actual, expected, 48);
    if (double(d.differing) > 0.001 * double(d.total))
        ADD_FAILURE() << d.differing << " of " << d.total << " pixels differ; actual image: " << keep();
}

TEST(Render, DefaultFontDrawsDigitsAndLettersFromTheTextFace)
{
    // The default font is the system's fixed font, often named by an alias ("monospace"); its digits
    // must come from the same face as when that face is named outright, not from a fallback.
    const QString text = QStringLiteral("0123456789 abc #*");
    auto render = [&](const std::optional<QFont>& font) {
        TerminalView view;
        if (font)
            view.setFont(*font);
        view.resize(view.sizeForCells(30, 3));
        view.show();
        view.feed(text.toUtf8());
        EXPECT_TRUE(TestApp::settle(view));
        return view.grab(QRect(0, 0, 20 * view.cellWidth(), view.cellHeight())).toImage();
    };
    const QImage byDefault = render(std::nullopt);
    QFont named(QFontInfo(TerminalView().font()).family());
    named.setPointSizeF(TerminalView().font().pointSizeF());
    const QImage byName = render(named);
    ASSERT_EQ(byDefault.size(), byName.size());
    EXPECT_EQ(RenderFixture::compare(byDefault, byName, 0).differing, 0);
}

TEST(Render, WideAndEmojiCellsHaveInkInBothHalves)
{
    TerminalView view;
    const QImage img = renderFixture(view).convertToFormat(QImage::Format_RGB32);
    const int cw = view.cellWidth(), ch = view.cellHeight();
    const QRgb bg = QColor("#101018").rgb();
    auto ink = [&](int row, int col) {
        int n = 0;
        for (int y = row * ch; y < (row + 1) * ch; ++y)
            for (int x = col * cw; x < (col + 1) * cw; ++x)
                n += img.pixel(x, y) != bg;
        return n;
    };
    auto colourful = [&](int row, int col) {
        for (int y = row * ch; y < (row + 1) * ch; ++y)
            for (int x = col * cw; x < (col + 1) * cw; ++x) {
                const QColor c(img.pixel(x, y));
                if (c.saturation() > 120 && c.value() > 120)
                    return true;
            }
        return false;
    };
    // Row 5: "CJK: " then two wide characters at columns 5-6 and 7-8.
    for (int col : {5, 6, 7, 8})
        EXPECT_GT(ink(5, col), 4) << "CJK column " << col;
    // Row 6: "Emoji: " then four emoji at columns 7, 9, 11, 13, each two cells and in colour.
    for (int col : {7, 8, 9, 10, 11, 12, 13, 14})
        EXPECT_GT(ink(6, col), 4) << "emoji column " << col;
    for (int col : {7, 9, 11, 13})
        EXPECT_TRUE(colourful(6, col) || colourful(6, col + 1)) << "emoji column " << col;
    // The text after them stays on the grid: "|end|" starts at column 16.
    EXPECT_GT(ink(6, 17), 4);
}

namespace {
// Ink of one box-drawing character drawn into a cell of an image, as rows touching each edge.
struct Edges {
    std::vector<int> left, right, top, bottom;
};

Edges inkAtEdges(char32_t cp, int w, int h, qreal dpr)
{
    QImage img(int(w * dpr), int(h * dpr), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        BoxDrawing::draw(p, QRect(0, 0, w, h), dpr, cp, Qt::white);
    }
    Edges e;
    for (int y = 0; y < img.height(); ++y) {
        if (qRed(img.pixel(0, y)) > 128)
            e.left.push_back(y);
        if (qRed(img.pixel(img.width() - 1, y)) > 128)
            e.right.push_back(y);
    }
    for (int x = 0; x < img.width(); ++x) {
        if (qRed(img.pixel(x, 0)) > 128)
            e.top.push_back(x);
        if (qRed(img.pixel(x, img.height() - 1)) > 128)
            e.bottom.push_back(x);
    }
    return e;
}
} // namespace

TEST(Render, BoxDrawingLinesMeetAtCellEdges)
{
    // Pairs that must join: the right edge of the first against the left edge of the second
    // (horizontal), or the bottom edge of the first against the top edge of the second (vertical).
    struct Case {
        char32_t a, b;
        bool horizontal;
    };
    const Case cases[] = {
        {U'─', U'─', true},  {U'┌', U'┐', true},  {U'├', U'┤', true},  {U'┼', U'─', true},  {U'━', U'┓', true},
        {U'═', U'╗', true},  {U'╔', U'╦', true},  {U'╠', U'╬', true},  {U'╭', U'╮', true},  {U'┄', U'┄', false},
        {U'│', U'│', false}, {U'┌', U'└', false}, {U'┬', U'┴', false}, {U'║', U'╚', false}, {U'╔', U'╝', false},
        {U'╭', U'╰', false}, {U'┃', U'┗', false}, {U'█', U'█', true},  {U'▀', U'▀', true},
    };
    for (qreal dpr : {1.0, 2.0}) {
        for (const Case& c : cases) {
            if (c.a == U'┄')
                continue; // dashes are not meant to join
            for (auto [w, h] : {std::pair{9, 19}, std::pair{10, 20}, std::pair{13, 27}}) {
                const Edges a = inkAtEdges(c.a, w, h, dpr), b = inkAtEdges(c.b, w, h, dpr);
                const auto& out = c.horizontal ? a.right : a.bottom;
                const auto& in = c.horizontal ? b.left : b.top;
                EXPECT_FALSE(out.empty()) << "no ink at the edge, U+" << std::hex << uint32_t(c.a);
                EXPECT_EQ(out, in) << "U+" << std::hex << uint32_t(c.a) << " / U+" << uint32_t(c.b) << std::dec
                                   << " in " << w << "x" << h << " at dpr " << dpr;
            }
        }
    }
}

TEST(Render, DoubleLinesKeepTheirGapAtCrossings)
{
    // ╬: the centre of the cell is empty (four corners, no filled cross).
    QImage img(20, 40, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        BoxDrawing::draw(p, QRect(0, 0, 20, 40), 1.0, U'╬', Qt::white);
    }
    EXPECT_EQ(qRed(img.pixel(10, 20)), 0);
    // ═ is two lines: the middle row between them is empty, the strokes are not.
    img.fill(Qt::black);
    {
        QPainter p(&img);
        BoxDrawing::draw(p, QRect(0, 0, 20, 40), 1.0, U'═', Qt::white);
    }
    std::vector<int> ink;
    for (int y = 0; y < 40; ++y)
        if (qRed(img.pixel(0, y)) > 128)
            ink.push_back(y);
    ASSERT_GE(ink.size(), 2u);
    EXPECT_GT(ink.back() - ink.front(), int(ink.size()) - 1); // a gap between the strokes
}

TEST(Render, SelectionAndPreeditArePaintedOverTheText)
{
    TerminalView view;
    view.setBackgroundColor(QColor(0, 0, 0));
    QColor selection(200, 100, 0);
    selection.setAlphaF(0.4f);
    view.setSelectionBackground(selection);
    view.resize(view.sizeForCells(30, 4));
    view.show();
    view.feed("\x1b[?25lword other\r\n");
    view.selectAll();
    ASSERT_TRUE(TestApp::settle(view));
    QImage img = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A blank selected cell shows the selection colour at its alpha over the background.
    const QColor blank(img.pixel(20 * view.cellWidth() + 2, 2));
    EXPECT_NEAR(blank.red(), 200 * 0.4, 2);
    EXPECT_NEAR(blank.green(), 100 * 0.4, 2);
    EXPECT_NEAR(blank.blue(), 0, 2);

    // Text being composed shows at the cursor before it is committed.
    view.selectNone();
    view.feed("\x1b[?25h\x1b[3;5H");
    ASSERT_TRUE(TestApp::settle(view));
    auto inkAtCursor = [&] {
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 2 * view.cellHeight(); y < 3 * view.cellHeight(); ++y)
            for (int x = 4 * view.cellWidth(); x < 6 * view.cellWidth(); ++x)
                n += QColor(shot.pixel(x, y)).value() > 100;
        return n;
    };
    const int before = inkAtCursor();
    QInputMethodEvent preedit(QString::fromUtf8("\xe3\x81\x82"), {});
    QCoreApplication::sendEvent(&view, &preedit);
    EXPECT_GT(inkAtCursor(), before + 10);
    EXPECT_FALSE(view.screenText().contains(QString::fromUtf8("\xe3\x81\x82"))); // not sent, not on the grid
}

// An emoji cluster is one glyph in two cells: the flag, the family, the keycap and the VS16 heart each
// stay inside their pair of cells, the bar after each lands right after them, and VS16 asks for the
// colour picture.
TEST(Render, EmojiClustersAreOneGlyphInTwoCells)
{
    const QByteArray text =
        "\U0001F1FA\U0001F1F8|\U0001F468\u200D\U0001F469\u200D\U0001F467|1\uFE0F\u20E3|\u2764\uFE0F|\u2764|";
    auto render = [&](const QByteArray& prefix) {
        TerminalView view;
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPointSizeF(12);
        view.setFont(f);
        RenderFixture::applyColors(view);
        view.resize(view.sizeForCells(20, 2));
        view.show();
        view.feed("\x1b[?25l" + prefix + text);
        EXPECT_TRUE(TestApp::settle(view));
        return std::make_pair(view.grab(QRect(0, 0, 20 * view.cellWidth(), view.cellHeight()))
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32),
                              view.cellWidth());
    };
    const auto [img, cw] = render({});
    img.save(QStringLiteral(QUORTERM_BINARY_DIR "/render-emoji-clusters.png"));
    const QRgb bg = img.pixel(img.width() - 1, img.height() - 1);
    auto ink = [&](int col) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = col * cw; x < (col + 1) * cw; ++x)
                n += img.pixel(x, y) != bg;
        return n;
    };
    auto colourful = [&](int col) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = col * cw; x < (col + 2) * cw; ++x) {
                const QColor c(img.pixel(x, y));
                if (c.saturation() > 120 && c.value() > 120)
                    return true;
            }
        return false;
    };
    for (int col : {0, 3, 6, 9}) {
        EXPECT_GT(ink(col) + ink(col + 1), 20) << "cluster at column " << col;
        EXPECT_GT(ink(col + 2), 4) << "the bar after the cluster at column " << col;
    }
    for (int col : {0, 9})
        EXPECT_TRUE(colourful(col)) << "cluster at column " << col;
    EXPECT_FALSE(colourful(12)) << "a heart without VS16 is text";
    EXPECT_EQ(ink(14) + ink(15), 0) << "nothing past the last bar";
    // Without clustering the same text spreads over more cells.
    const auto [apart, cw2] = render("\x1b[?2027l");
    ASSERT_EQ(cw2, cw);
    int inked = 0;
    for (int col = 0; col < 20; ++col)
        for (int y = 0; y < apart.height(); ++y)
            if (apart.pixel(col * cw + cw / 2, y) != bg) {
                inked = col;
                break;
            }
    EXPECT_GT(inked, 15);
}

// The scroll bar is see-through and the view paints opaquely: the strip under the bar must be painted
// by the view, or the window shows there what it held before (a drawer that just closed).
TEST(Render, TheStripUnderTheScrollBarIsPainted)
{
    TerminalView view;
    RenderFixture::applyColors(view);
    view.resize(view.sizeForCells(20, 4));
    view.show();
    view.feed("x");
    ASSERT_TRUE(TestApp::settle(view));
    ChromeStyle::styleScrollBar(view.scrollBar(), QColor(0, 255, 255, 80)); // as the pane styles it
    const QRect under = view.scrollBar()->geometry();
    ASSERT_FALSE(under.isEmpty());
    const QColor stale(255, 0, 255);
    QImage canvas(view.size(), QImage::Format_RGB32);
    canvas.fill(stale);
    view.render(&canvas, {}, {}, QWidget::DrawChildren);
    int stalePixels = 0;
    for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x)
            stalePixels += canvas.pixelColor(x, y) == stale;
    EXPECT_EQ(stalePixels, 0);
}
