// GUI-thread time of one paint of the log tail's rows when its 200 lines are very long complex-script
// text (Devanagari, Thai) or plain ASCII, in a 340×140 panel.
//   log_tail_paint_bench [--frames N] [--chars N]
// Prints one line per load: the mean and worst milliseconds of a paint.
#include "BenchArgs.h"
#include "ui/widgetkit/TailLines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

QStringList lines(const QString& unit, int chars)
{
    QString line;
    while (line.size() < chars)
        line += unit;
    return QStringList(200, line);
}

void measure(const char* name, const QStringList& lines, int frames)
{
    TailLines view(
        lines, [](int, int) { return QColor(Qt::white); }, 14);
    view.resize(340, 140);
    QImage image(340, 140, QImage::Format_ARGB32_Premultiplied);
    double total = 0, worst = 0;
    for (int i = 0; i < frames + 2; ++i) {
        image.fill(Qt::black);
        QElapsedTimer timer;
        timer.start();
        {
            QPainter p(&image);
            view.render(&p, {}, {}, QWidget::DrawChildren);
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (i >= 2) { // the first paints load the fallback fonts
            total += ms;
            worst = std::max(worst, ms);
        }
    }
    std::printf("%-12s mean %.3f ms  worst %.3f ms  (%d paints)\n", name, total / frames, worst, frames);
}

} // namespace

int main(int argc, char** argv)
{
    BenchArgs::offscreenUnlessDisplay();
    QApplication app(argc, argv);
    int frames = 20;
    int chars = 54000;
    const QStringList args = app.arguments();
    if (const std::optional<QString> given = BenchArgs::value(args, QStringLiteral("--frames")))
        frames = std::max(1, (*given).toInt());
    if (const std::optional<QString> given = BenchArgs::value(args, QStringLiteral("--chars")))
        chars = std::max(1, (*given).toInt());
    measure("devanagari", lines(QStringLiteral("नमस्ते दुनिया "), chars), frames);
    measure("thai", lines(QStringLiteral("สวัสดีชาวโลก "), chars), frames);
    measure("ascii", lines(QStringLiteral("kernel: eth0 link up "), chars), frames);
    measure("short", lines(QStringLiteral("kernel: eth0 link up"), 20), frames);
    return 0;
}
