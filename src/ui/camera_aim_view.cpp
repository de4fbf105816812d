/*
 * Stacks a picture, a frame and a panel as children and places them by hand on each resize,
 * without a layout. The picture and the panel passed in become this widget's children and are
 * deleted with it.
 */
#include "ui/camera_aim_view.h"

#include "ui/pos_theme.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr QSize kFrameSize(280, 150);
constexpr int kPanelSide = 24;
constexpr int kPanelBottom = 34;

// The rectangle that shows where to hold the code; it takes no touches.
class AimFrame : public QWidget {
  public:
    explicit AimFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kFrameSize);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PosTheme::colour(PosTheme::Colour::onCamera), 2));
        // The pen is 2 wide and centred on the path, so one pixel inwards keeps the whole line
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
};

}  // namespace

CameraAimView::CameraAimView(QWidget* picture, QWidget* panel, QWidget* parent)
    : QWidget(parent), m_picture(picture), m_frame(new AimFrame(this)), m_panel(panel) {
    m_picture->setParent(this);
    m_panel->setParent(this);
    // The frame became a child before the picture did, so without raising it would lie underneath.
    m_frame->raise();
    m_panel->raise();
}

void CameraAimView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_picture->setGeometry(rect());
    m_frame->move((width() - kFrameSize.width()) / 2, (height() - kFrameSize.height()) / 2);
    // At 400 by 800 the panel is 352 wide and, if 100 high, starts at 666; the frame goes to 60,
    // 325. Below a width of 48 the panel's width stays 0.
    const int panelWidth = std::max(0, width() - 2 * kPanelSide);
    const int panelHeight = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(panelWidth)
                                                         : m_panel->sizeHint().height();
    m_panel->setGeometry(kPanelSide, height() - kPanelBottom - panelHeight, panelWidth,
                         panelHeight);
}
