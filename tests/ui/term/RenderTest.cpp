/*
 * Paints terminal content into images and judges the pixels. Some tests feed a fixed screen of
 * escape sequences to a real TerminalView, wait for it to settle and grab the grid, then compare
 * it with a stored picture or look for ink in given cells. The box-drawing tests skip the view and
 * call BoxDrawing::draw() on a bare image, so that single cells can be checked at chosen sizes.
 * Row numbers, columns and colours in the checks depend on the fixture's text and palette, so they
 * have to change together.
 */
#include "TestApp.h"
#include "ui/term/BoxDrawing.h"
#include "ui/term/TerminalView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Indexes 0 to 7 are the normal colours and 8 to 15 the bright ones. The stored reference picture
// depends on these values.
const QList<QColor> kPalette = {
    QColor("#1c1c1c"), QColor("#d0443e"), QColor("#4fb04f"), QColor("#d6b13c"), QColor("#3f78d0"), QColor("#b04fb0"),
    QColor("#3fb0b0"), QColor("#c8c8c8"), QColor("#5a5a5a"), QColor("#ff6b60"), QColor("#7fe07f"), QColor("#ffe070"),
    QColor("#70a8ff"), QColor("#ff80ff"), QColor("#70ffff"), QColor("#ffffff"),
};

// A screen that exercises every drawing path: styles, colours, wide and emoji cells, box drawing,
// block elements and combining marks.
QByteArray fixtureScreen()
{
    // The text fills rows 0 to 12 of the 14 the view is given, so nothing scrolls and the row
    // numbers used in the tests hold: the CJK line is row 5, the emoji line row 6.
    QByteArray s;
    // Every style is closed with a reset (0), so that it can't leak into the next word.
    s += "\x1b[1mBold\x1b[0m \x1b[3mItalic\x1b[0m \x1b[1;3mBoth\x1b[0m \x1b[2mDim\x1b[0m \x1b[7mInverse\x1b[0m "
         "\x1b[9mStrike\x1b[0m \x1b[53mOver\x1b[0m\r\n";
    // 4:n picks the underline's shape, and 58;2 gives the curly one a colour of its own, apart
    // from the text colour.
    s += "\x1b[4mSingle\x1b[0m \x1b[4:2mDouble\x1b[0m \x1b[4:3;58;2;255;64;64mCurly\x1b[0m \x1b[4:4mDotted\x1b[0m "
         "\x1b[4:5mDashed\x1b[0m\r\n";
    for (int i = 0; i < 8; ++i)
        s += "\x1b[4" + QByteArray::number(i) + "m   ";
    for (int i = 0; i < 8; ++i)
        s += "\x1b[10" + QByteArray::number(i) + "m   ";
    s += "\x1b[0m\r\n";
    s += "\x1b[31mred \x1b[32mgreen \x1b[33myellow \x1b[34mblue \x1b[35mmagenta \x1b[36mcyan \x1b[91mbright\x1b[0m\r\n";
    // Indexes run from 16 to 223 in steps of 9, all within the colour cube of the 256-colour
    // palette. The loop after this one sends direct colours instead, red rising from 0 to 253
    // while blue falls from 255 to 2.
    for (int i = 0; i < 24; ++i)
        s += "\x1b[48;5;" + QByteArray::number(16 + i * 9) + "m ";
    s += "\x1b[0m ";
    for (int i = 0; i < 24; ++i)
        s += "\x1b[48;2;" + QByteArray::number(i * 11) + ";" + QByteArray::number(80) + ";" +
             QByteArray::number(255 - i * 11) + "m ";
    s += "\x1b[0m\r\n";
    s += "CJK: \xe6\xbc\xa2\xe5\xad\x97 \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88 |wide|\r\n";
    s += "Emoji: \xf0\x9f\x98\x80\xf0\x9f\x8e\x89\xf0\x9f\x9a\x80\xf0\x9f\x91\x8d |end|\r\n";
    s += "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80\xe2\x94\xac\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90 "
         "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90\xe2\x95\xa6\xe2\x95\x90\xe2\x95\x90\xe2\x95\x97 "
         "\xe2\x95\xad\xe2\x94\x80\xe2\x94\x80\xe2\x95\xae "
         "\xe2\x94\x8f\xe2\x94\x81\xe2\x94\x81\xe2\x94\x93\r\n";
    s += "\xe2\x94\x82  \xe2\x94\x82  \xe2\x94\x82 \xe2\x95\x91  \xe2\x95\x91  \xe2\x95\x91 \xe2\x94\x82  \xe2\x94\x82 "
         "\xe2\x94\x83  \xe2\x94\x83\r\n";
    s += "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80\xe2\x94\xbc\xe2\x94\x80\xe2\x94\x80\xe2\x94\xa4 "
         "\xe2\x95\xa0\xe2\x95\x90\xe2\x95\x90\xe2\x95\xac\xe2\x95\x90\xe2\x95\x90\xe2\x95\xa3 "
         "\xe2\x95\xb0\xe2\x94\x80\xe2\x94\x80\xe2\x95\xaf "
         "\xe2\x94\x97\xe2\x94\x81\xe2\x94\x81\xe2\x94\x9b\r\n";
    s += "\xe2\x94\x94\xe2\x94\x80\xe2\x94\x80\xe2\x94\xb4\xe2\x94\x80\xe2\x94\x80\xe2\x94\x98 "
         "\xe2\x95\x9a\xe2\x95\x90\xe2\x95\x90\xe2\x95\xa9\xe2\x95\x90\xe2\x95\x90\xe2\x95\x9d "
         "\xe2\x94\x84\xe2\x94\x84\xe2\x94\x88\xe2\x94\x88 \xe2\x95\xb1\xe2\x95\xb2\xe2\x95\xb3\r\n";
    s += "\xe2\x96\x88\xe2\x96\x89\xe2\x96\x8a\xe2\x96\x8b\xe2\x96\x8c\xe2\x96\x8d\xe2\x96\x8e\xe2\x96\x8f "
         "\xe2\x96\x81\xe2\x96\x82\xe2\x96\x83\xe2\x96\x84\xe2\x96\x85\xe2\x96\x86\xe2\x96\x87 "
         "\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93 \xe2\x96\x80\xe2\x96\x84\xe2\x96\x90\xe2\x96\x8c "
         "\xe2\x96\x96\xe2\x96\x97\xe2\x96\x98\xe2\x96\x99\xe2\x96\x9a\xe2\x96\x9b\xe2\x96\x9c\xe2\x96\x9d\xe2\x96\x9e"
         "\xe2\x96\x9f\r\n";
    // The first é is e plus a combining accent, the one in café a single code point. The OSC 8
    // pair opens a link and then, with an empty address, closes it.
    s += "e\xcc\x81 a\xcc\x88 caf\xc3\xa9 \xce\xbb \xe2\x86\x92 \xe2\x88\x91 "
         "\x1b]8;;https://example.org\x1b\\link\x1b]8;;\x1b\\ 0123456789 #*% $ ";
    return s;
}

struct Diff {
    qint64 differing = 0;
    qint64 total = 0;
};

// Pixels whose channels differ by more than `tolerance`.
Diff compare(const QImage& a, const QImage& b, int tolerance)
{
    // Both images must have the same size: the loops follow the first and read the second at the
    // same places, which is why callers check the sizes beforehand.
    Diff d;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    d.total = qint64(x.width()) * x.height();
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // The largest channel difference decides: (10, 20, 30) against (10, 80, 30) gives 60,
            // which counts at tolerance 48, while a difference of exactly 48 does not.
            const int diff = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                       std::abs(qBlue(p[col]) - qBlue(q[col]))});
            if (diff > tolerance)
                ++d.differing;
        }
    }
    return d;
}

QImage renderFixture(TerminalView& view)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(12);
    view.setFont(f);
    view.setAnsiColors(kPalette);
    view.setForegroundColor(QColor("#d8d8d8"));
    view.setBackgroundColor(QColor("#101018"));
    view.setCaretColor(QColor("#ffcc00"));
    // Sized after the font is set, because the cell size follows from the font.
    view.resize(view.sizeForCells(56, 14));
    view.show();
    view.feed(fixtureScreen());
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
    const QString actualPath = QStringLiteral(QUORTERM_BINARY_DIR "/render-terminal-view.png");
    // Saved before any comparison, so that a failed run leaves its picture to look at.
    actual.save(actualPath);
    // A blessing run replaces the reference and is reported as skipped, since a picture compared
    // with itself would prove nothing.
    if (qEnvironmentVariableIntValue("QUORTERM_BLESS") == 1) {
        QDir().mkpath(QFileInfo(reference).absolutePath());
        ASSERT_TRUE(actual.save(reference));
        GTEST_SKIP() << "blessed " << reference.toStdString();
    }
    const QImage expected(reference);
    ASSERT_FALSE(expected.isNull()) << "no reference image; run with QUORTERM_BLESS=1 and review it";
    ASSERT_EQ(actual.size(), expected.size());
    // Antialiasing may move by a shade between font stacks; a broken renderer changes far more.
    const Diff d = compare(actual, expected, 48);
    // One pixel in a thousand may differ: with 10 x 20 cells the picture has 156,800 pixels, so up
    // to 156 of them.
    EXPECT_LE(double(d.differing), 0.001 * double(d.total))
        << d.differing << " of " << d.total << " pixels differ; actual image: " << actualPath.toStdString();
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
    // QFontInfo gives the family really in use, where the font's own family() would only repeat
    // the alias that was asked for.
    QFont named(QFontInfo(TerminalView().font()).family());
    named.setPointSizeF(TerminalView().font().pointSizeF());
    const QImage byName = render(named);
    ASSERT_EQ(byDefault.size(), byName.size());
    // Tolerance 0, because the same face at the same size must give the very same pixels.
    EXPECT_EQ(compare(byDefault, byName, 0).differing, 0);
}

TEST(Render, WideAndEmojiCellsHaveInkInBothHalves)
{
    TerminalView view;
    const QImage img = renderFixture(view).convertToFormat(QImage::Format_RGB32);
    const int cw = view.cellWidth(), ch = view.cellHeight();
    const QRgb bg = QColor("#101018").rgb();
    // The conversion to RGB32 above makes every pixel opaque, so it can be compared with bg
    // directly. A cell of plain background counts 0.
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
                // Grey pixels fail on saturation and dark ones on value, so ordinary text in the
                // default colour doesn't pass.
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
    // An emoji may have its vivid colour in just one half, so either cell will do, unlike the ink
    // check above.
    for (int col : {7, 9, 11, 13})
        EXPECT_TRUE(colourful(6, col) || colourful(6, col + 1)) << "emoji column " << col;
    // The text after them stays on the grid: "|end|" starts at column 16.
    EXPECT_GT(ink(6, 17), 4);
}

namespace {
// Ink of one box-drawing character drawn into a cell of an image, as rows touching each edge.
struct Edges {
    // left and right hold y positions, top and bottom x positions, all in device pixels.
    std::vector<int> left, right, top, bottom;
};

Edges inkAtEdges(char32_t cp, int w, int h, qreal dpr)
{
    // Drawn in logical units but read in device pixels: a 9 x 19 cell at scale 2 becomes an image
    // of 18 x 38.
    QImage img(int(w * dpr), int(h * dpr), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::black);
    {
        // The braces end the painter before the image is read.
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
            // Both odd and even sizes, since the middle of a cell falls on a pixel in one and
            // between two pixels in the other.
            for (auto [w, h] : {std::pair{9, 19}, std::pair{10, 20}, std::pair{13, 27}}) {
                const Edges a = inkAtEdges(c.a, w, h, dpr), b = inkAtEdges(c.b, w, h, dpr);
                const auto& out = c.horizontal ? a.right : a.bottom;
                const auto& in = c.horizontal ? b.left : b.top;
                // Needed because two empty edges would also compare equal below. Equal lists mean
                // that the strokes agree in both place and thickness.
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
    // One solid stroke on rows 18 to 21 spans 3 and has 4 rows, so 3 > 3 fails. Two strokes on
    // rows 18 and 21 span 3 with 2 rows, and 3 > 1 passes.
    EXPECT_GT(ink.back() - ink.front(), int(ink.size()) - 1); // a gap between the strokes
}

TEST(Render, SelectionAndPreeditArePaintedOverTheText)
{
    TerminalView view;
    // On black the blend is just colour times alpha: 200 * 0.4 = 80 for red and 100 * 0.4 = 40 for
    // green.
    view.setBackgroundColor(QColor(0, 0, 0));
    QColor selection(200, 100, 0);
    selection.setAlphaF(0.4f);
    view.setSelectionBackground(selection);
    view.resize(view.sizeForCells(30, 4));
    view.show();
    // ?25l hides the caret, so that it can't disturb the colours.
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
    // Escape sequence positions count from 1, so 3;5 is row 2, column 4 in the pixel sums below.
    // ?25h brings the caret back.
    view.feed("\x1b[?25h\x1b[3;5H");
    ASSERT_TRUE(TestApp::settle(view));
    auto inkAtCursor = [&] {
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        // Two cells are scanned because the composed character is a wide one.
        for (int y = 2 * view.cellHeight(); y < 3 * view.cellHeight(); ++y)
            for (int x = 4 * view.cellWidth(); x < 6 * view.cellWidth(); ++x)
                n += QColor(shot.pixel(x, y)).value() > 100;
        return n;
    };
    // Taken with the caret already showing, so that its pixels aren't credited to the composed
    // text.
    const int before = inkAtCursor();
    QInputMethodEvent preedit(QString::fromUtf8("\xe3\x81\x82"), {});
    QCoreApplication::sendEvent(&view, &preedit);
    EXPECT_GT(inkAtCursor(), before + 10);
    EXPECT_FALSE(view.screenText().contains(QString::fromUtf8("\xe3\x81\x82"))); // not sent, not on the grid
}
