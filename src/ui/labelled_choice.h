#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QLabel;
class TouchComboBox;

// A drop-down under its caption. chosen() gives the value of the entry the
// user picked; entries set by the program raise nothing.
class LabelledChoice : public QWidget {
    Q_OBJECT

  public:
    // name is the drop-down's object name.
    LabelledChoice(const QString& name, QWidget* parent);

    void setCaption(const QString& text);
    // Labels and values; the shown entry is the one valued current, none when no entry has it.
    void setEntries(const QList<std::pair<QString, QString>>& entries, const QString& current);
    TouchComboBox* comboBox() const { return m_combo; }

  signals:
    void chosen(const QString& value);

  private:
    QLabel* m_caption;
    TouchComboBox* m_combo;
};
