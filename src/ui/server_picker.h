#pragma once

#include <QComboBox>

// The drop-down of the sign-in's servers, with its own chevron: the style
// sheet's box leaves none.
class ServerPicker : public QComboBox {
    Q_OBJECT

  public:
    explicit ServerPicker(QWidget* parent = nullptr);

    void showPopup() override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_touchRows = false;
};
