#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <optional>

class NoticeLabel;

// The stock screen's line of feedback: a notice box in the column, above the
// products found. While it keeps room, it is as tall as the tallest of the
// messages it may say, shown or not, so that a message coming, changing or
// going moves no card under the user's finger; a message taller still takes
// the room it needs. Without room kept, it is as tall as its message, and no
// taller than nothing without one. It never hides: a widget shown lays out
// the whole window there and then, and the line changes with every reply.
class StockStatusLine : public QWidget {
    Q_OBJECT

  public:
    explicit StockStatusLine(QWidget* parent = nullptr);

    // Whether the message shown, or its look, changed. A success shows as one.
    bool setMessage(const std::optional<QString>& message, bool success = false);
    // The messages whose room is kept, from now on; none keeps no room.
    void keepRoomFor(QStringList messages);
    NoticeLabel* notice() const { return m_notice; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int keptRoom(int width) const;
    int heightOf(const QString& message, int width) const;
    void placeNotice();

    NoticeLabel* m_notice;
    // Never shown: the notice's twin, to measure the messages it may say.
    NoticeLabel* m_measure;
    QStringList m_kept;
    mutable QHash<int, int> m_roomByWidth;
};
