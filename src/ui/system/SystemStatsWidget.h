#pragma once
// The drawer widget of kind "stats": a large clock with the date, the host's processor load, this
// program's own processor use, memory in use, the machine's name and, below them, an extra section that
// the application supplies (the network section). It samples with a SystemSampler of its own on the
// slot's "refresh" interval, on whole multiples of it from the timeline epoch, and only while its slot
// may run and its window is seen: a paused or hidden widget runs no timer at all.
#include "core/system/SystemSampler.h"
#include "core/widgetkit/WidgetServices.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <memory>

class ClockFace;
class ElidedLine;
class Poller;
class QLabel;
class QVBoxLayout;

class SystemStatsWidget : public CyberWidget {
    Q_OBJECT
public:
    // Builds the extra section for a theme, the slot's settings and the program's shared objects; none
    // when those lack what it shows. The section is a widget like any other: later themes, settings and
    // the run flag reach it through setTheme() and setContext().
    using ExtraSection =
        std::function<std::unique_ptr<CyberWidget>(const CyberTheme&, const WidgetConfig&, const WidgetServices&)>;

    // What the panel shows.
    struct Figures {
        QDateTime now;
        double cpu = 0;
        double selfCPU = 0;
        SystemSampler::Memory mem;
        QString host;
    };

    // `section` is what the drawer's view table puts under the figures (the network section); without
    // one the panel shows the figures alone.
    explicit SystemStatsWidget(const CyberTheme& theme, ExtraSection section = {}, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    ~SystemStatsWidget() override;

    const Figures& figures() const { return m_figures; }
    // Shows these figures as they are, until the next sample (reviewed pictures use it).
    void present(const Figures& figures);

    // What is on show, for the tests.
    QString clockText() const;
    QString dateText() const;
    QString cpuText() const;
    QString selfCPUText() const; // empty while hidden
    QString memText() const;
    QString hostText() const;
    CyberWidget* extra() const { return m_extra; }
    const Poller& poller() const { return *m_poller; }
    double interval() const;

protected:
    void themeChanged() override;
    void contextChanged() override;
    void defaultChanged(const QString& key) override;
    void sessionChanged() override;

private:
    void sync();
    void sample();
    void syncExtra();
    void refresh();
    bool h24() const;

    SystemSampler m_sampler;
    Figures m_figures;
    ExtraSection m_section;
    Poller* m_poller;
    QVBoxLayout* m_column;
    ClockFace* m_clock;
    QLabel* m_date;
    QLabel* m_cpu;
    QLabel* m_self;
    QLabel* m_mem;
    ElidedLine* m_host;
    QPointer<CyberWidget> m_extra;
    WidgetServices m_extraServices; // what m_extra was built with
};
