/*
 * Draws an article tile's picture and description, and asks for the picture only when the tile is
 * first painted. setArticle() goes back to waiting when the picture's key changes; the next paint
 * starts the load, and settle() stores the outcome and asks for another paint. A generation number
 * ties each load to the picture it was started for. The scaled picture and the finished content
 * are both kept as pixmaps, so a repaint with nothing changed only copies one.
 */
#include "sales/cached_article_image.h"

#include "shell/product_image_cache.h"
#include "ui/classic_theme.h"
#include "ui/design_surface.h"
#include "ui/pos_icon.h"
#include "ui/text_run.h"

#include <QCoroTask>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include <exception>

namespace {

constexpr qreal kDescriptionSize = 11;
constexpr int kDescriptionLines = 2;
constexpr qreal kPadding = 4;

QString addressOf(const ClassicArticle& article) {
    return article.image ? article.image->toString() : QString();
}

// The tile may be destroyed while the load is suspended, so it is held by a QPointer and done()
// runs only if it still exists. The strings are taken by value because the coroutine can outlive
// its caller's. An exception and a null image both count as failure.
QCoro::Task<> fetch(QPointer<CachedArticleImage> tile, QString scope, QString address,
                    std::function<void(const QImage&, bool)> done) {
    QImage image;
    bool failed = false;
    try {
        image = co_await ProductImageCache::shared().load(std::move(scope), std::move(address));
    } catch (const std::exception&) {
        failed = true;
    }
    if (tile) {
        done(image, failed || image.isNull());
    }
}

}  // namespace

CachedArticleImage::CachedArticleImage(QWidget* parent) : QWidget(parent) {}

void CachedArticleImage::setArticle(const QString& imageNamespace, const ClassicArticle& article) {
    const QString key = imageNamespace + u'|' + addressOf(article);
    m_article = article;
    m_namespace = imageNamespace;
    // A new description with the same picture keeps the loaded image; the text is still redrawn,
    // being part of the content key.
    if (key != m_key) {
        m_key = key;
        // Makes a load still running for the previous picture stale: one started at generation 3
        // finds 4 in settle() and its answer is dropped.
        ++m_generation;
        m_state = State::Waiting;
        m_image = QImage();
        m_scaled = QPixmap();
    }
    update();
}

void CachedArticleImage::load() {
    // Set before the fetch, which may settle at once: set after it, Loading would overwrite the
    // outcome. It also keeps later paints from starting a second load.
    m_state = State::Loading;
    const quint64 generation = m_generation;
    QPointer<CachedArticleImage> self(this);
    // Runs on its own; a tile gone or shown another picture ignores the answer.
    auto running = fetch(self, m_namespace, addressOf(m_article),
                         [self, generation](const QImage& image, bool failed) {
                             self->settle(generation, image, failed);
                         });
}

void CachedArticleImage::settle(quint64 generation, const QImage& image, bool failed) {
    if (generation != m_generation) {
        return;
    }
    m_state = failed ? State::Failed : State::Shown;
    m_image = image;
    update();
}

void CachedArticleImage::paintEvent(QPaintEvent*) {
    if (m_state == State::Waiting) {
        // The answer may come at once, from memory; it is drawn next time.
        load();
    }
    const qreal ratio = devicePixelRatioF();
    // The pixel ratio is in the key because a move to a screen of another density can change it
    // while width and height stay the same.
    const QString key = QStringLiteral("%1|%2|%3x%4|%5|%6")
                            .arg(int(m_state))
                            .arg(m_article.description)
                            .arg(width())
                            .arg(height())
                            .arg(DesignSurface::scaleFor(this))
                            .arg(ratio);
    if (key != m_contentKey) {
        m_contentKey = key;
        // Sized in device pixels: a 95 x 99 tile at ratio 2 gets 190 x 198. The ratio set on the
        // pixmap lets the painting below keep to widget coordinates.
        m_content = QPixmap((QSizeF(size()) * ratio).toSize());
        m_content.setDevicePixelRatio(ratio);
        m_content.fill(Qt::transparent);
        QPainter painter(&m_content);
        paintContent(painter);
    }
    QPainter(this).drawPixmap(QPointF(0, 0), m_content);
}

void CachedArticleImage::paintContent(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = DesignSurface::scaleFor(this);
    const QFont font = ClassicTheme::font(kDescriptionSize * s, true);
    const qreal lineHeight = font.pixelSize() * ClassicTheme::kButtonLineHeight;
    const qreal padding = kPadding * s;
    const qreal textHeight = lineHeight * kDescriptionLines;
    const QRectF pictureBox(padding, padding, width() - 2 * padding,
                            height() - textHeight - 2.5 * padding);
    paintPicture(painter, pictureBox);

    // At most two lines, the second cut with an ellipsis.
    const qreal textWidth = width() - 2 * padding;
    QTextLayout layout(m_article.description, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < kDescriptionLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(textWidth);
        QString piece = m_article.description.mid(line.textStart(), line.textLength());
        // The last line takes all the remaining text, not just what the layout fitted on it, so
        // that the ellipsis appears when something is cut.
        if (i == kDescriptionLines - 1) {
            piece = QFontMetricsF(font).elidedText(m_article.description.mid(line.textStart()),
                                                   Qt::ElideRight, textWidth);
        }
        lines.append(piece.trimmed());
    }
    layout.endLayout();
    painter.setFont(font);
    // Measured from the bottom, so that a single line sits at the lower edge and the spare row is
    // above it.
    const qreal top = height() - padding - lineHeight * qreal(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF row(padding, top + lineHeight * qreal(i), textWidth, lineHeight);
        // The shadow goes first and at least one unit lower, so that the label covers it and it
        // still shows at small scales.
        painter.setPen(ClassicTheme::buttonLabelShadow());
        TextRun::draw(painter, row.translated(0, std::max<qreal>(1, s)), Qt::AlignCenter, lines[i]);
        painter.setPen(ClassicTheme::buttonLabel());
        TextRun::draw(painter, row, Qt::AlignCenter, lines[i]);
    }
}

void CachedArticleImage::paintPicture(QPainter& painter, const QRectF& box) {
    if (box.width() <= 0 || box.height() <= 0) {
        return;
    }
    if (m_state != State::Shown) {
        const int side = int(std::min(box.width(), box.height()) * 0.6);
        const PosIcon::Kind kind =
            m_state == State::Failed ? PosIcon::Kind::ImageNotSupported : PosIcon::Kind::Image;
        const QPixmap icon =
            PosIcon::pixmap(kind, side, ClassicTheme::pictureIcon(), devicePixelRatioF());
        painter.drawPixmap(QPointF(box.center().x() - side / 2.0, box.center().y() - side / 2.0),
                           icon);
        return;
    }
    // Scaled once for the tile's size, then only drawn.
    const QSize device =
        (QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio) * devicePixelRatioF())
            .toSize();
    // Compared in device pixels: a 400 x 200 image in an 80 x 60 box becomes 80 x 40, or 160 x 80
    // at ratio 2. setArticle() empties m_scaled, so another picture of equal size is not mistaken
    // for this one.
    if (m_scaled.size() != device) {
        m_scaled = QPixmap::fromImage(
            m_image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(devicePixelRatioF());
    }
    const QSizeF shown = m_scaled.deviceIndependentSize();
    painter.drawPixmap(
        QPointF(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2),
        m_scaled);
}
