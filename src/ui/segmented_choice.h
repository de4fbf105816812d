#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QPushButton;

// A row of big toggle buttons of which exactly one is chosen, for a handful of
// values of one setting. Shows the choice by colour, never by a check mark.
// chosen() follows a tap only, not setValue().
class SegmentedChoice : public QWidget {
    Q_OBJECT

  public:
    explicit SegmentedChoice(QWidget* parent = nullptr);

    void addOption(int value, const QString& label);
    void setLabel(int value, const QString& label);
    void setValue(int value);
    // The chosen value, or -1 before any.
    int value() const;
    QPushButton* button(int value) const;

  signals:
    void chosen(int value);

  private:
    QButtonGroup* m_group;
    QHash<int, QPushButton*> m_buttons;
};
