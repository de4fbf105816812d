#pragma once

#include <QHash>
#include <QWidget>

#include <optional>

class CentredScrollColumn;
class NoticeLabel;

// The salesperson screen's one notice line, under the page that scrolls and
// over the footer: what a step says is in sight wherever the page stands and
// however long the order. It keeps, at each width, the room of the tallest
// message it has said there and of the longest it is sure to say (that a
// change may have been made), so that a message coming, changing or going
// moves nothing on the page, and covers nothing a finger is about to tap. A
// message taller still takes the room it needs, and keeps it. The notice
// stands under the page's column, as wide as it.
class SalespersonNoticeBar : public QWidget {
    Q_OBJECT

  public:
    SalespersonNoticeBar(CentredScrollColumn* page, QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    NoticeLabel* notice() const { return m_notice; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int noticeWidth(int width) const;
    int roomFor(int noticeWidth) const;
    void keepShownRoom();
    void placeNotice();

    CentredScrollColumn* m_page;
    NoticeLabel* m_notice;
    // Never shown: the notice's twin, to measure the longest message.
    NoticeLabel* m_measure;
    // The tallest message said, by the notice's width.
    QHash<int, int> m_tallest;
};
