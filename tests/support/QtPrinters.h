#pragma once
// Readable failure messages for Qt's value types, included into every test that sees Qt (the build adds it
// with -include), so a failed comparison prints text rather than "2-byte object <73-00>". Lists of these
// print through GoogleTest's own container printer.
#if __has_include(<QtCore/QString>)

#include <QtCore/QByteArray>
#include <QtCore/QChar>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <cstdio>
#include <ostream>
#include <string_view>

namespace QtPrinters {

// Control characters and DEL as escapes, everything else as the UTF-8 it is.
inline void quoted(std::string_view bytes, std::ostream* os)
{
    *os << '"';
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            *os << '\\' << ch;
        } else if (ch == '\n') {
            *os << "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            *os << escaped;
        } else {
            *os << ch;
        }
    }
    *os << '"';
}

} // namespace QtPrinters

inline void PrintTo(const QString& text, std::ostream* os)
{
    const QByteArray utf8 = text.toUtf8();
    QtPrinters::quoted(std::string_view(utf8.constData(), size_t(utf8.size())), os);
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << "b";
    QtPrinters::quoted(std::string_view(bytes.constData(), size_t(bytes.size())), os);
}

inline void PrintTo(QChar ch, std::ostream* os)
{
    PrintTo(QString(ch), os);
    char code[16];
    std::snprintf(code, sizeof code, " (U+%04X)", ch.unicode());
    *os << code;
}

#if __has_include(<QtGui/QColor>)
#include <QtGui/QColor>

inline void PrintTo(const QColor& colour, std::ostream* os)
{
    if (!colour.isValid())
        *os << "QColor(invalid)";
    else
        *os << "QColor(" << colour.name(QColor::HexArgb).toStdString() << ')';
}
#endif

inline void PrintTo(const QPoint& point, std::ostream* os)
{
    *os << '(' << point.x() << ", " << point.y() << ')';
}

inline void PrintTo(const QPointF& point, std::ostream* os)
{
    *os << '(' << point.x() << ", " << point.y() << ')';
}

inline void PrintTo(const QSize& size, std::ostream* os)
{
    *os << size.width() << 'x' << size.height();
}

inline void PrintTo(const QSizeF& size, std::ostream* os)
{
    *os << size.width() << 'x' << size.height();
}

inline void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << rect.width() << 'x' << rect.height() << " at (" << rect.x() << ", " << rect.y() << ')';
}

inline void PrintTo(const QRectF& rect, std::ostream* os)
{
    *os << rect.width() << 'x' << rect.height() << " at (" << rect.x() << ", " << rect.y() << ')';
}

#endif
