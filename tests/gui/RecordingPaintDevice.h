#pragma once
// A paint device that keeps what was drawn on it: its texts, where on the
// device they stand (their baselines), its boxes and its stars. Printouts
// and previews are read from it as from paper.
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QTransform>
#include <climits>

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        texts << item.text();
        positions << m_transform.map(at);
    }
    // The stars are the only ten-cornered polygons.
    void drawPolygon(const QPointF*, int count, PolygonDrawMode) override {
        if (count == 10)
            ++stars;
    }
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF* given, int count) override {
        for (int i = 0; i < count; ++i)
            rects << m_transform.mapRect(given[i]);
    }
    void drawLines(const QLineF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
    QList<QPointF> positions; // of texts, on the device
    QList<QRectF> rects;      // the cells' and the header's boxes, on the device
    int stars = 0;

private:
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(QSize size, int dpi) : m_size(size), m_dpi(dpi) {}
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / (10 * m_dpi);
        case PdmHeightMM: return m_size.height() * 254 / (10 * m_dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    int m_dpi;
    mutable RecordingEngine m_engine;
};
