#pragma once

#include <QLabel>
#include <QPointer>
#include <QStringList>

// The line under a field for a note about its value or for the error that
// refuses it. It keeps the room of the tallest message it may say, shown or
// not, so that a message coming or going moves nothing below it under the
// user's finger; an error also puts the field in its error state.
class FieldMessageLine : public QLabel {
    Q_OBJECT

  public:
    FieldMessageLine(QWidget* field, QWidget* parent);

    // Every message the line may show, in the screen's language.
    void setMessages(QStringList messages);
    void showNote(const QString& text);
    void showError(const QString& text);
    void clearMessage();
    bool showsError() const { return property("error").toBool(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    void say(const QString& text, bool error);

    QPointer<QWidget> m_field;
    QStringList m_messages;
};
