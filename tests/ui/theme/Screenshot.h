#pragma once
// Compares a widget's picture with a reviewed reference PNG in tests/fixtures/<area> (ui-theme unless told).
// QUORTERM_BLESS=1 rewrites the reference instead. A picture that does not match is saved in the build
// folder under failed-pictures/, named after the test and its process, so parallel runs keep theirs.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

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

namespace detail {

// Counts the layout requests the application delivers.
class LayoutRequests : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

inline QList<QRect> geometries(const QWidget& root)
{
    QList<QRect> all{root.geometry()};
    for (const QWidget* child : root.findChildren<QWidget*>())
        all << (child->isVisibleTo(&root) ? child->geometry() : QRect());
    return all;
}

} // namespace detail

// Waits for `widget`'s layout to settle, however busy the machine: its window exposed when shown, then
// passes of the event loop until one delivers no layout request and leaves every geometry in the tree as
// it was, twice in a row. A layout settles over several posted requests, each one's pass may start others.
inline bool waitForLayout(QWidget& widget, int timeoutMs = 60000)
{
    if (widget.window()->isVisible() && !QTest::qWaitForWindowExposed(widget.window(), timeoutMs))
        return false;
    detail::LayoutRequests requests;
    QCoreApplication::instance()->installEventFilter(&requests);
    QElapsedTimer clock;
    clock.start();
    QList<QRect> last = detail::geometries(widget);
    int quiet = 0;
    while (quiet < 2 && clock.elapsed() < timeoutMs) {
        requests.count = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
        QCoreApplication::processEvents();
        QList<QRect> now = detail::geometries(widget);
        quiet = requests.count == 0 && now == last ? quiet + 1 : 0;
        last = std::move(now);
    }
    QCoreApplication::instance()->removeEventFilter(&requests);
    return quiet >= 2;
}

// Where a picture that does not match is kept: one name per test and process.
inline QString failedPicturePath(const QString& area, const QString& name)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString owner = test ? QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name())
                         : QStringLiteral("test");
    owner.replace(u'/', u'_');
    const QString folder = QStringLiteral(QUORTERM_BINARY_DIR "/failed-pictures");
    QDir().mkpath(folder);
    return QStringLiteral("%1/%2-%3-%4-%5.png").arg(folder, area, name, owner).arg(qint64(::getpid()));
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
    ASSERT_FALSE(expected.isNull()) << "no reference image; run with QUORTERM_BLESS=1 and review it";
    const bool sameSize = actual.size() == expected.size();
    const Diff d = sameSize ? compare(actual, expected, 40) : Diff{};
    if (sameSize && double(d.differing) <= 0.002 * double(d.total))
        return;
    const QString actualPath = failedPicturePath(area, name);
    actual.save(actualPath);
    ASSERT_EQ(actual.size(), expected.size()) << "actual image: " << actualPath.toStdString();
    EXPECT_LE(double(d.differing), 0.002 * double(d.total))
        << d.differing << " of " << d.total << " pixels differ; actual image: " << actualPath.toStdString();
}

// The widget's picture once its layout has settled.
inline void expectMatches(QWidget& widget, const QString& name, const QString& area = QStringLiteral("ui-theme"))
{
    ASSERT_TRUE(waitForLayout(widget)) << "the layout did not settle";
    expectMatches(widget, name, area);
}

} // namespace Screenshot
