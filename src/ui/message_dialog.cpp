#include "ui/message_dialog.h"

#include "ui/pos_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MessageDialog::MessageDialog(const QString& title, const QString& text, const QStringList& buttons,
                             QWidget* parent)
    : NavigatorDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(16);
    // Titles and texts often carry server or user text: shown as written.
    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    // The application sheet sizes every label in pixels and wins over setFont(): the title's
    // size comes from a sheet of its own.
    heading->setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("font-size: @dialogTitleSize; font-weight: 500;")));
    layout->addWidget(heading);
    auto* body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setVisible(!text.isEmpty());
    layout->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons.at(i), this);
        button->setFlat(true);
        button->setMinimumSize(64, PosTheme::minimumTouch);
        connect(button, &QPushButton::clicked, this, [this, i] { finish(int(i)); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    layout->addLayout(row);
}

void MessageDialog::emphasise(int index) {
    if (index < 0 || index >= m_buttons.size()) {
        return;
    }
    QPushButton* button = m_buttons.at(index);
    button->setFlat(false);
    button->setProperty("role", "primary");
}
