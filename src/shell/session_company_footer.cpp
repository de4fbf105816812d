/*
 * Joins the session's details into one line and shows as much of it as fits. The text is built
 * once, in the constructor, so later changes to the session do not appear; each resize shortens
 * that kept copy anew.
 */
#include "shell/session_company_footer.h"

#include "shell/app_version.h"
#include "ui/pos_theme.h"

#include <QStringList>

QString SessionCompanyFooter::footerText(const GlobalData& session) {
    QStringList parts;
    const QString company = session.empresa().trimmed();
    // The company always has a part, while a blank user or level is left out together with its
    // separator. Company "Loja", no name, user id "7" and no level give "Empresa Loja  •  7  •  "
    // and the version.
    parts << (company.isEmpty() ? QStringLiteral("Empresa não definida")
                                : QStringLiteral("Empresa ") + company);
    const QString name = session.utilizador().trimmed();
    const QString user = name.isEmpty() ? session.userId().trimmed() : name;
    if (!user.isEmpty()) {
        parts << user;
    }
    const QString level = session.nivel().trimmed();
    if (!level.isEmpty()) {
        parts << QStringLiteral("Nível ") + level;
    }
    parts << AppVersion::kText;
    return parts.join(QStringLiteral("  •  "));
}

SessionCompanyFooter::SessionCompanyFooter(const GlobalData& session, QWidget* parent)
    : QLabel(parent), m_fullText(footerText(session)) {
    setObjectName(QStringLiteral("sessionCompanyFooter"));
    setAlignment(Qt::AlignCenter);
    setMinimumHeight(36);
    setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("#sessionCompanyFooter { background: @surfaceVariant;"
                                            " border-radius: 18px; padding: 0 16px;"
                                            " color: @secondaryText; }")));
    setText(m_fullText);
    setToolTip(m_fullText);
}

void SessionCompanyFooter::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Cutting starts from m_fullText, as text() may already be shortened and could not grow back.
    // The 32 is the 16px padding of the style sheet on both sides, so change them together: a
    // width of 300 leaves 268.
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, width() - 32)));
}
