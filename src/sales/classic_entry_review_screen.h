#pragma once

#include "sales/classic_brand.h"
#include "sales/classic_ticket_line.h"
#include "ui/navigator_page.h"

#include <QList>
#include <QString>

// What an entry-only terminal registered with its last "Fechar": the table or
// command, who sold, and the committed lines as the server returned them.
// "Nova entrada" closes it; it holds nothing beyond what it shows.
class ClassicEntryReviewScreen : public NavigatorPage {
    Q_OBJECT

  public:
    ClassicEntryReviewScreen(QString table, QString user, bool commandMode,
                             QList<ClassicTicketLine> lines, ClassicBrand brand,
                             QWidget* parent = nullptr);
};
