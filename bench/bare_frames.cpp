// The floor for an animated drawer slot (bench/drawer_cost.sh, ROWS=floor): a bare Qt window of the main
// window's size holding panels of a slot's size, each filled with one colour on every tick of one timer
// and nothing else. What the toolkit and the display charge for a frame before any widget draws anything.
//   bare_frames [--fps 20] [--panels 1] [--size 330x130] [--glyphs 0]
// --glyphs N also draws N short strings a frame in each panel, as text (shaped and rasterised by Qt).
#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Panel : public QWidget {
public:
    explicit Panel(int glyphs) : m_glyphs(glyphs) {}

    void tick()
    {
        ++m_frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 8 + m_frame % 8, 3));
        p.setPen(QColor(0, 255, 65));
        for (int i = 0; i < m_glyphs; ++i)
            p.drawText(
                QPointF((i * 12 + m_frame) % std::max(1, width()), 12 + (i * 37 + m_frame * 3) % std::max(1, height())),
                QStringLiteral("ア"));
    }

private:
    int m_glyphs;
    int m_frame = 0;
};

int number(const char* text, int fallback)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end && *end == '\0' && value >= 0 && value <= 100000 ? int(value) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int fps = 20;
    int panels = 1;
    int glyphs = 0;
    QSize size(330, 130);
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1];
        if (std::strcmp(argv[i], "--fps") == 0) {
            fps = number(value, fps);
        } else if (std::strcmp(argv[i], "--panels") == 0) {
            panels = number(value, panels);
        } else if (std::strcmp(argv[i], "--glyphs") == 0) {
            glyphs = number(value, glyphs);
        } else if (std::strcmp(argv[i], "--size") == 0) {
            int w = 0;
            int h = 0;
            if (std::sscanf(value, "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
                size = QSize(w, h);
        } else {
            std::fprintf(stderr, "usage: bare_frames [--fps N] [--panels N] [--size WxH] [--glyphs N]\n");
            return 2;
        }
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("bare_frames"));
    window.resize(1320, 820);
    auto* column = new QVBoxLayout(&window);
    column->addStretch();
    std::vector<Panel*> all;
    for (int i = 0; i < panels; ++i) {
        auto* panel = new Panel(glyphs);
        panel->setFixedSize(size);
        column->addWidget(panel);
        all.push_back(panel);
    }
    // One timer for every panel, as the program's frame clock wakes all slots of one rate together.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&all] {
        for (Panel* panel : all)
            panel->tick();
    });
    if (fps > 0)
        timer.start(1000 / fps);
    window.show();
    return app.exec();
}
