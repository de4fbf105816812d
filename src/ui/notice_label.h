#pragma once

#include <QLabel>

// A framed message in bold on a tinted surface, wrapped to its width: what a
// screen tells the user about the work in front of them.
class NoticeLabel : public QLabel {
    Q_OBJECT

  public:
    enum class Tone {
        // Blue: information about the screen's data.
        accent,
        // Orange: a status or a rule the user must keep in mind.
        chosen,
        // Green: work the server took.
        success,
    };

    explicit NoticeLabel(Tone tone, QWidget* parent = nullptr);

    Tone tone() const { return m_tone; }
    void setTone(Tone tone);

  private:
    Tone m_tone;
};
