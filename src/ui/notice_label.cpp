/*
 * Draws a message in one of three tones. The tone picks a background and border, which are put
 * into one shared rule and passed through PosTheme::styleSheet; the constructor and setTone() both
 * take this path.
 */
#include "ui/notice_label.h"

#include "ui/pos_theme.h"

namespace {

QString colours(NoticeLabel::Tone tone) {
    switch (tone) {
        case NoticeLabel::Tone::accent:
            return QStringLiteral("background: @accentSurface; border: 1px solid @accentOutline;");
        case NoticeLabel::Tone::success:
            return QStringLiteral(
                "background: @successSurface; border: 1px solid @successOutline;");
        case NoticeLabel::Tone::chosen:
            // Leaves the switch for the return below, which also gives a value outside the enum a
            // look.
            break;
    }
    return QStringLiteral("background: @chosenSurface; border: 1px solid @chosenOutline;");
}

QString sheet(NoticeLabel::Tone tone) {
    return PosTheme::styleSheet(
        QStringLiteral("NoticeLabel { %1 border-radius: 10px; padding: 12px; font-weight: 700; }")
            .arg(colours(tone)));
}

}  // namespace

NoticeLabel::NoticeLabel(Tone tone, QWidget* parent) : QLabel(parent), m_tone(tone) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setStyleSheet(sheet(tone));
}

void NoticeLabel::setTone(Tone tone) {
    if (tone == m_tone) {
        return;
    }
    m_tone = tone;
    setStyleSheet(sheet(tone));
}
