#include "ui/notice_label.h"

#include "ui/pos_theme.h"

NoticeLabel::NoticeLabel(Tone tone, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    const QString colours = tone == Tone::accent
                                ? QStringLiteral(
                                      "background: @accentSurface; border: 1px solid "
                                      "@accentOutline;")
                                : QStringLiteral(
                                      "background: @chosenSurface; border: 1px solid "
                                      "@chosenOutline;");
    setStyleSheet(PosTheme::styleSheet(QStringLiteral("NoticeLabel { %1 border-radius: 10px; "
                                                      "padding: 12px; font-weight: 700; }")
                                           .arg(colours)));
}
