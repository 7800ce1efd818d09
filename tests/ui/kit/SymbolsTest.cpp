#include "ui/kit/Symbols.h"

#include "support/AllWidgetKinds.h"
#include "ui/kit/SymbolIcon.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Whether a picture has anything on it.
bool inked(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// Every symbol the drawer and the widgets draw comes out as itself with the fonts the program depends on
// (the test environment offers only those): each glyph is in one of them, or the name has a picture. A
// glyph that is in none draws as an empty box.
TEST(Symbols, EverySymbolDrawsWithTheProjectsFonts)
{
    char program[] = "ui_kit_tests";
    char* argv[] = {program, nullptr};
    int argc = 1;
    QGuiApplication app(argc, argv);
    QList<QRawFont> fonts;
    for (const QString& family : QFontDatabase::families())
        fonts << QRawFont::fromFont(QFont(family));
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        << QFontDatabase::families().join(u',').toStdString();

    QStringList names = Symbols::glyphNames();
    for (const WidgetKind& kind : allWidgetKinds())
        names << kindRules(kind).symbol();
    names << QStringLiteral("no.such.symbol"); // the diamond
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(Symbols::known(name) || name == u"no.such.symbol");
        if (Symbols::pictured(name)) {
            EXPECT_TRUE(inked(SymbolIcon::image(name, 32, Qt::black)));
            continue;
        }
        for (const char32_t cp : Symbols::glyph(name).toUcs4()) {
            const bool found = std::any_of(fonts.cbegin(), fonts.cend(),
                                           [cp](const QRawFont& font) { return font.supportsCharacter(cp); });
            EXPECT_TRUE(found) << "U+" << std::hex << uint32_t(cp) << " is in none of the fonts";
        }
    }
}

// A misspelt name draws as the diamond; it must not do so without a word.
TEST(Symbols, AnUnknownNameIsReportedOnce)
{
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    EXPECT_EQ(Symbols::glyph(QStringLiteral("no.such.symbol.spelt")), QStringLiteral("◆"));
    Symbols::glyph(QStringLiteral("no.such.symbol.spelt"));
    Symbols::glyph(QStringLiteral("cpu"));
    Symbols::glyph(QString()); // no symbol asked for
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages, QStringList{QStringLiteral("QuorTerm: no symbol named \"no.such.symbol.spelt\"")});
}
