#pragma once
// What a widget really draws: the widget is rendered onto a paint device that keeps each run of text it
// is given (its words, its box and the area it can be seen through) instead of pixels, so a layout check
// sees rows a widget paints itself as well as its child widgets' text.
#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>

struct DrawnText {
    QString text;
    QRectF box;              // where the run's glyphs go, ascent to descent, in the rendered widget
    QRegion visible;         // the part of the widget it is drawn through (the widgets' clip and the painter's)
    bool painterClip = true; // whether the painter narrowed that area itself (a ticker's strip, say)
    const QWidget* by = nullptr;
    QFont font = {};
    qreal scale = 1; // of the painter's transformation, across

    // The part of the box one can see.
    QRegion seen() const { return visible & QRegion(box.toAlignedRect()); }

    // The part of the box the run's letters take, without the blanks it begins and ends with.
    QRectF ink() const
    {
        const qsizetype first =
            std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); }) - text.cbegin();
        qsizetype end = text.size();
        while (end > first && text.at(end - 1).isSpace())
            --end;
        if (first >= end)
            return {};
        const QFontMetricsF metrics(font);
        const qreal left = metrics.horizontalAdvance(text.left(first)) * scale;
        const qreal right = metrics.horizontalAdvance(text.left(end)) * scale;
        return QRectF(box.x() + left, box.y(), std::min(right, box.width()) - left, box.height());
    }
};

class TextRecorder : public QPaintDevice {
public:
    TextRecorder(QSize size, int dpi) : m_engine(this), m_size(size), m_dpi(dpi) {}
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<DrawnText>& texts() const { return m_engine.texts; }

    // Every run of text `widget` and its children draw, in `widget`'s coordinates.
    static QList<DrawnText> of(QWidget& widget)
    {
        TextRecorder recorder(widget.size(), widget.logicalDpiY());
        widget.render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
        return recorder.texts();
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / (10 * m_dpi);
        case PdmHeightMM:
            return m_size.height() * 254 / (10 * m_dpi);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device) : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}
        QList<DrawnText> texts;

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // Only text is kept; every other shape is let go.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }

        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            QPainter* p = painter();
            const QTransform toDevice = p->deviceTransform();
            DrawnText text;
            text.text = item.text();
            text.box =
                toDevice.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
            QRegion visible(0, 0, m_device->width(), m_device->height());
            if (!systemClip().isEmpty())
                visible &= systemClip();
            text.painterClip = p->hasClipping();
            if (text.painterClip)
                visible &= QRegion(toDevice.mapRect(p->clipBoundingRect()).toAlignedRect());
            text.visible = visible;
            text.by = dynamic_cast<const QWidget*>(p->device());
            text.font = item.font();
            text.scale = toDevice.m11();
            texts << text;
        }

    private:
        TextRecorder* m_device;
    };

    mutable Engine m_engine;
    QSize m_size;
    int m_dpi;
};
