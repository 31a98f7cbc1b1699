/*
 * Controls pop-up hints for the whole program. A proxy style sets how long the pointer must rest
 * before a hint wakes. An application-wide filter catches every tooltip event. It hides hints
 * while they are switched off, and otherwise shows the widget's own hint for kShownMs.
 */
#include "HintController.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace {
// Changes only the tooltip wake-up delay; every other hint comes from the style it wraps.
class HintStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return HintController::kDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

HintController::HintController(QObject* parent) : QObject(parent) {}

void HintController::install()
{
    // Installs the proxy style with no base style given, so it wraps the platform's default style.
    qApp->setStyle(new HintStyle);
    qApp->installEventFilter(this);
}

bool HintController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // Returning true here consumes the event, so no default tooltip appears while hints are off or
    // the widget has no hint.
    if (!m_shown || widget->toolTip().isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, kShownMs);
    return true;
}
