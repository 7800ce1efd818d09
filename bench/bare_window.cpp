// The floor for the time to first output (bench/first_output.py --bare): a bare Qt window of 120x40 cells
// that starts the command given after "--" on a pty and, once the child's output holds a 24-bit
// background colour, fills the first row with it; nothing else of a terminal. What the toolkit, the
// display and the pty cost before any program of ours does anything.
//   bare_window -- sh -c COMMAND
#include "vt/pty/PtyChild.h"

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QFontMetrics>
#include <QMetaObject>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

class BareWindow : public QWidget {
public:
    BareWindow()
    {
        const QFontMetrics metrics(font());
        m_cell = QSize(metrics.horizontalAdvance(QLatin1Char('M')), metrics.height());
        resize(m_cell.width() * 120, m_cell.height() * 40);
    }

    // From the pty's reader thread: the first "ESC [ 48;2;R;G;B m" seen sets the row's colour.
    void output(const char* data, size_t size)
    {
        const std::lock_guard lock(m_mutex);
        if (m_found)
            return;
        m_seen.append(data, qsizetype(size));
        const qsizetype at = m_seen.indexOf("\033[48;2;");
        const qsizetype end = at >= 0 ? m_seen.indexOf('m', at) : -1;
        if (end < 0)
            return;
        const QList<QByteArray> rgb = m_seen.mid(at + 7, end - at - 7).split(';');
        if (rgb.size() != 3)
            return;
        m_found = true;
        const QColor color(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
        QMetaObject::invokeMethod(this, [this, color] {
            m_row = color;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_row)
            p.fillRect(QRect(0, 0, m_cell.width() * 60, m_cell.height()), *m_row);
    }

private:
    QSize m_cell;
    std::mutex m_mutex;
    QByteArray m_seen;
    bool m_found = false;
    std::optional<QColor> m_row;
};

} // namespace

int main(int argc, char** argv)
{
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    if (argc < 3 || std::strcmp(argv[1], "--") != 0) {
        std::fprintf(stderr, "usage: bare_window -- COMMAND [ARGS...]\n");
        return 2;
    }
    BareWindow window;
    vt::PtyChild child;
    child.onOutput = [&window](const char* data, size_t size, pid_t) { window.output(data, size); };
    child.onExit = [](std::optional<int>) { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::string exe = argv[2];
    if (exe.find('/') == std::string::npos)
        exe = "/bin/" + exe; // sh
    if (!child.start(exe, std::vector<std::string>(argv + 3, argv + argc), env, argv[2], "/", 120, 40)) {
        std::fprintf(stderr, "bare_window: %s\n", child.lastError().c_str());
        return 1;
    }
    window.show();
    const int status = app.exec();
    child.close();
    return status;
}
