#pragma once

#include "settings/global_data.h"

#include <QLabel>

// One line about the session at the bottom of the back-office screens:
// company, user, level and the version, in a rounded pill.
class SessionCompanyFooter : public QLabel {
    Q_OBJECT

  public:
    explicit SessionCompanyFooter(const GlobalData& session, QWidget* parent = nullptr);

    static QString footerText(const GlobalData& session);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString m_fullText;
};
