#pragma once

#include "client/pos_entity_search_result.h"
#include "platform/url_launcher.h"
#include "sales/classic_brand.h"
#include "sales/classic_delivery_state.h"
#include "settings/global_data.h"
#include "ui/navigator_page.h"

#include <memory>
#include <optional>

class ClassicCanvas;
class ClassicDeliveryMap;
class ClassicLabel;
class QLineEdit;
class QWidget;

// The "Entrega" view of the sales terminal on the stretched classic canvas:
// the customer's delivery addresses, an address field and the address on the
// provider's map, with its search page a tap away in the browser. Pushed as a
// page with no result; it loads the addresses once, as it opens.
class ClassicDeliveryScreen : public NavigatorPage {
    Q_OBJECT

  public:
    ClassicDeliveryScreen(
        GlobalData session, std::optional<PosEntitySearchResult> entity, ClassicBrand brand,
        std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>(),
        QWidget* parent = nullptr);
    ~ClassicDeliveryScreen() override;

    ClassicDeliveryState& state() { return m_state; }
    ClassicCanvas* canvas() const { return m_canvas; }
    QLineEdit* addressField() const { return m_field; }
    ClassicDeliveryMap* map() const { return m_map; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void build(ClassicBrand brand, std::shared_ptr<UrlLauncher> launcher);
    void redraw();
    void close();

    ClassicDeliveryState m_state;
    ClassicCanvas* m_canvas;
    QLineEdit* m_field = nullptr;
    ClassicLabel* m_entity = nullptr;
    QWidget* m_list = nullptr;
    ClassicDeliveryMap* m_map = nullptr;
    QWidget* m_progress = nullptr;
    ClassicLabel* m_message = nullptr;
    bool m_started = false;
};
