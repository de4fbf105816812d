/*
 * Renders a widget through a paint engine that throws away shapes and images and records each text
 * item with its box in the device's coordinates. drawnRuns() sets up the device and painter, and
 * render() fills the list through the engine's callbacks. runsIn() and readLeftToRight() work on
 * that list alone, so one recording can answer for several areas.
 */
#include "support/drawn_runs.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <algorithm>

namespace {

// Takes every drawing and keeps the text items alone.
class RunRecorder : public QPaintEngine {
  public:
    RunRecorder() : QPaintEngine(AllFeatures) {}

    QList<DrawnRun> runs;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // The painter reports state only when it changes, so the last transform is kept and used for
    // the text items that follow.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyTransform) {
            m_transform = state.transform();
        }
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    // The point is the left end of the baseline, so the box starts one ascent above it: at y 20
    // with ascent 12 and descent 4 it spans y 8 to 24 before the transform.
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QRectF box(at.x(), at.y() - item.ascent(), item.width(),
                         item.ascent() + item.descent());
        runs.append({item.text(), m_transform.mapRect(box)});
    }
    Type type() const override { return User; }

  private:
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice {
  public:
    explicit RecordingDevice(QSize size) : m_size(size) {}

    RunRecorder recorder;

    QPaintEngine* paintEngine() const override { return const_cast<RunRecorder*>(&recorder); }

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return m_size.width();
            case PdmHeight:
                return m_size.height();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(metric);
        }
    }

  private:
    QSize m_size;
};

}  // namespace

QList<DrawnRun> drawnRuns(QWidget* widget) {
    RecordingDevice device(widget->size());
    QPainter painter(&device);
    // A widget's own painter on the screen starts in the application's
    // direction; one shared through render() takes this one's.
    painter.setLayoutDirection(QGuiApplication::layoutDirection());
    widget->render(&painter);
    painter.end();
    return device.recorder.runs;
}

QList<DrawnRun> runsIn(const QList<DrawnRun>& runs, const QRectF& area) {
    QList<DrawnRun> inside;
    for (const DrawnRun& run : runs) {
        // The centre decides, so a run may stick out: one from x 10 to 30 counts in an area that
        // ends at 25.
        if (area.contains(run.box.center())) {
            inside.append(run);
        }
    }
    // Only the left edge is compared, so runs of several lines would mix; the area should hold one
    // line. Equal edges keep their drawn order.
    std::stable_sort(inside.begin(), inside.end(), [](const DrawnRun& a, const DrawnRun& b) {
        return a.box.left() < b.box.left();
    });
    return inside;
}

QString readLeftToRight(const QList<DrawnRun>& runs, const QRectF& area) {
    QString read;
    for (const DrawnRun& run : runsIn(runs, area)) {
        read += run.text;
    }
    return read;
}
