#include "shell/data_privacy_footer.h"

#include "foundation/edge_runner.h"
#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_locale_controller.h"
#include "settings/build_settings.h"
#include "settings/config_service.h"
#include "ui/alive_guard.h"
#include "ui/frame_locale.h"
#include "ui/pos_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <utility>
#include <vector>

// The policy line. Layouts ask a wrapping label its height for the same few
// widths again and again, and each answer lays its rich text out anew: the
// answers are kept until the text or its look changes.
class PrivacyLine final : public QLabel {
  public:
    using QLabel::QLabel;

    void setLine(const QString& text) {
        m_heights.clear();
        setText(text);
    }

    int heightForWidth(int width) const override {
        for (const auto& [asked, height] : m_heights) {
            if (asked == width) {
                return height;
            }
        }
        const int height = QLabel::heightForWidth(width);
        // A window dragged wider or narrower asks for ever new widths.
        constexpr size_t kKept = 4;
        if (m_heights.size() == kKept) {
            m_heights.erase(m_heights.begin());
        }
        m_heights.emplace_back(width, height);
        return height;
    }

  protected:
    // Font, style and direction changes all come through here.
    void changeEvent(QEvent* event) override {
        m_heights.clear();
        QLabel::changeEvent(event);
    }

  private:
    mutable std::vector<std::pair<int, int>> m_heights;
};

DataPrivacyFooter::DataPrivacyFooter(QWidget* parent)
    : DataPrivacyFooter(std::make_shared<DesktopUrlLauncher>(), std::make_shared<ConfigService>(),
                        parent) {}

DataPrivacyFooter::DataPrivacyFooter(std::shared_ptr<UrlLauncher> launcher,
                                     std::shared_ptr<ConfigService> configService, QWidget* parent)
    : QWidget(parent),
      m_launcher(std::move(launcher)),
      m_configService(std::move(configService)),
      m_line(new PrivacyLine(this)) {
    setObjectName(QStringLiteral("dataPrivacyFooter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    // One centred text across the row's width: it wraps only where the window
    // is narrower than the text (a wrapping label sized by its own hint would
    // break even a short title), and a phone-wide window never grows wider.
    m_line->setObjectName(QStringLiteral("privacyLink"));
    m_line->setTextFormat(Qt::RichText);
    m_line->setWordWrap(true);
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_line->setMinimumHeight(PosTheme::minimumTouch);
    connect(m_line, &QLabel::linkActivated, this, [this] { openPolicy(); });
    row->addWidget(m_line);
    retranslate();
}

DataPrivacyFooter::~DataPrivacyFooter() = default;

QUrl DataPrivacyFooter::dataPrivacyUriForLocale(const std::optional<QString>& code,
                                                const PosLocaleTag& locale) {
    const PosLocaleDefinition* definition = PosLocaleCatalog::tryResolve(code);
    if (!definition) {
        definition = PosLocaleCatalog::tryResolveLocale(locale);
    }
    if (!definition) {
        definition = &PosLocaleCatalog::ptPt();
    }
    return QUrl(BuildSettings::instance().privacyPolicySite + definition->privacyCode() +
                QLatin1Char('/'));
}

void DataPrivacyFooter::retranslate() {
    const PosText text = FrameLocale::placeText();
    m_line->setLine(QStringLiteral("<a href=\"#privacy\" style=\"color:%1;\">%2</a>"
                                   "<span style=\"color:%3;\">&nbsp;&middot; %4</span>")
                        .arg(PosTheme::colour(PosTheme::Colour::primary).name(),
                             text.privacyTitle().toHtmlEscaped(),
                             PosTheme::colour(PosTheme::Colour::mutedText).name(),
                             BuildSettings::instance().contactEmail.toHtmlEscaped()));
}

void DataPrivacyFooter::openPolicy() {
    auto launcher = m_launcher;
    auto configService = m_configService;
    const PosLocaleTag placeLocale = FrameLocale::tag();
    EdgeRunner::start(
        [alive = AliveGuard(this), launcher, configService, placeLocale]() -> QCoro::Task<> {
            const auto config = co_await configService->load();
            if (!alive) {
                co_return;
            }
            std::optional<QString> code = PosLocaleController::configuredCode();
            if (!code && config) {
                code = config->speechLocale();
            }
            launcher->open(dataPrivacyUriForLocale(code, placeLocale));
        },
        // A page that cannot be opened, or a configuration that cannot be read, is ignored.
        [](const QString&) {});
}
