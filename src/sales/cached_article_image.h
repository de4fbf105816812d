#pragma once

#include "client/classic_article.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The content of an article tile that has a picture: the picture in the
// upper part, the description under it. The picture comes from the shared
// article image cache, asked once per picture (scope "|" address) the first
// time the tile is drawn; a placeholder shows while it loads and the
// not-supported icon when it fails.
class CachedArticleImage : public QWidget {
    Q_OBJECT

  public:
    enum class State { Waiting, Loading, Shown, Failed };

    explicit CachedArticleImage(QWidget* parent = nullptr);

    // Another picture starts afresh; the same one keeps its load and picture.
    void setArticle(const QString& imageNamespace, const ClassicArticle& article);
    const ClassicArticle& article() const { return m_article; }
    QString pictureKey() const { return m_key; }
    State state() const { return m_state; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void load();
    void settle(quint64 generation, const QImage& image, bool failed);
    void paintPicture(QPainter& painter, const QRectF& box);
    void paintContent(QPainter& painter);

    QString m_namespace;
    ClassicArticle m_article;
    QString m_key;
    State m_state = State::Waiting;
    quint64 m_generation = 0;
    QImage m_image;
    QPixmap m_scaled;
    // The whole content, drawn once per state, text and size.
    QPixmap m_content;
    QString m_contentKey;
};
