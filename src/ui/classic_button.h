#pragma once

#include "ui/classic_sprite.h"

#include <QAbstractButton>
#include <QPointF>
#include <QPointer>

#include <functional>

class QVariantAnimation;

// The sprite button of the classic screens: a three-frame sprite (normal,
// selected, pressed) under its label or under a content widget. Without an
// on-tap action it is disabled and a tap does nothing. Its font size is in
// design pixels and follows the surface it sits on.
class ClassicButton : public QAbstractButton {
    Q_OBJECT

  public:
    static constexpr int kFrames = 3;

    explicit ClassicButton(QWidget* parent = nullptr);
    ClassicButton(const QString& label, const QString& sprite, qreal fontSize,
                  QWidget* parent = nullptr);

    QString label() const { return text(); }
    void setLabel(const QString& label);
    QString sprite() const { return m_spriteName; }
    void setSprite(const QString& fileName);
    bool hasAction() const { return bool(m_onTap); }
    void setOnTap(std::function<void()> onTap);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal fontSize);
    // Drawn instead of the label, filling the button; taps go to the button.
    // The button owns it; nullptr removes it.
    QWidget* content() const { return m_content; }
    void setContent(QWidget* content);

    // The sprite frame shown: 1 when selected, 2 while pressed, else 0.
    int shownFrame() const;

  protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString m_spriteName;
    ClassicSprite m_sprite;
    std::function<void()> m_onTap;
    bool m_selected = false;
    qreal m_fontSize = 12;
    QPointer<QWidget> m_content;
    QVariantAnimation* m_ripple = nullptr;
    QPointF m_rippleCentre;
};
