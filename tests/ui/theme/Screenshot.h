#pragma once
// Compares a widget's picture with a reviewed reference PNG in tests/fixtures/<area> (ui-theme unless told).
// QUORTERM_BLESS=1 rewrites the reference instead. A picture that does not match is saved in the build
// folder under a name of its own (area, name, process), so tests running in parallel keep each other's.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>

namespace Screenshot {

struct Diff {
    qint64 differing = 0;
    qint64 total = 0;
};

// Pixels whose largest channel difference exceeds the tolerance.
inline Diff compare(const QImage& a, const QImage& b, int tolerance)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    Diff d;
    d.total = qint64(x.width()) * x.height();
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int delta =
                std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                          std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            d.differing += delta > tolerance;
        }
    }
    return d;
}

// Antialiased text may move by a shade between font builds; a broken view changes far more.
inline void expectMatches(const QImage& actual, const QString& name, const QString& area = QStringLiteral("ui-theme"))
{
    ASSERT_FALSE(actual.isNull());
    const QString reference = QStringLiteral(QUORTERM_FIXTURES "/") + area + u'/' + name + QStringLiteral(".png");
    if (qEnvironmentVariableIntValue("QUORTERM_BLESS") == 1) {
        QDir().mkpath(QFileInfo(reference).absolutePath());
        ASSERT_TRUE(actual.save(reference));
        GTEST_SKIP() << "blessed " << reference.toStdString() << " (review it before committing)";
    }
    const QImage expected(reference);
    const auto keep = [&] {
        const QString path = QStringLiteral(QUORTERM_BINARY_DIR "/picture-failures/%1-%2-%3.png")
                                 .arg(area, name)
                                 .arg(QCoreApplication::applicationPid());
        QDir().mkpath(QFileInfo(path).absolutePath());
        actual.save(path);
        return path.toStdString();
    };
    ASSERT_FALSE(expected.isNull()) << "no reference image; run with QUORTERM_BLESS=1 and review it; actual: "
                                    << keep();
    ASSERT_EQ(actual.size(), expected.size()) << "actual image: " << keep();
    const Diff d = compare(actual, expected, 40);
    if (double(d.differing) > 0.002 * double(d.total))
        ADD_FAILURE() << d.differing << " of " << d.total << " pixels differ; actual image: " << keep();
}

} // namespace Screenshot
