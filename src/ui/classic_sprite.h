#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>

// A picture under assets/classic/ made of frames stacked top to bottom. The
// file is read once per process and shared; each frame is scaled once per
// size and kept, so painting a sprite never rescales it.
class ClassicSprite {
  public:
    // The sprite of that file name under assets/classic/; a null sprite when
    // the file is missing.
    static ClassicSprite named(const QString& fileName);

    bool isNull() const;

    // Frame `index` of `frames` equal frames, stretched to `size` logical
    // pixels at the given device pixel ratio; null for a null sprite.
    QPixmap frame(int index, int frames, QSize size, qreal devicePixelRatio) const;
    // The whole picture stretched to `device` pixels, for that device pixel ratio.
    QPixmap stretched(QSize device, qreal devicePixelRatio) const;

  private:
    struct Data;
    explicit ClassicSprite(std::shared_ptr<Data> data);
    QPixmap deviceFrame(int index, int frames, QSize device, qreal devicePixelRatio) const;

    std::shared_ptr<Data> m_data;
};
