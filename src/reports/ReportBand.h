#pragma once

#include "BandKind.h"
#include "PrintContext.h"
#include "ReportField.h"

#include <QColor>
#include <QString>
#include <deque>
#include <functional>
#include <utility>

class ReportBand
{
public:
    using Handler = std::function<void(ReportBand& band, const PrintContext& context)>;
    using GroupExpression = std::function<QVariant(int record)>;

    ReportBand(const QString& name, BandKind kind, qreal height);

    const QString& name() const { return m_name; }
    BandKind kind() const { return m_kind; }
    qreal height() const { return m_height; }

    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    ReportField& addCaption(const QString& name, const QRectF& rect, const QString& caption,
                            Qt::Alignment alignment = Qt::AlignLeft);
    ReportField& addData(const QString& name, const QRectF& rect,
                         std::function<QVariant(const PrintContext&)> data,
                         Qt::Alignment alignment = Qt::AlignLeft);
    ReportField& addRule(const QString& name, const QRectF& rect, const QColor& color = Qt::black);
    // Throws when the band has no part of that name: a misspelt name is a programming error.
    ReportField& field(const QString& name);
    const std::deque<ReportField>& fields() const { return m_fields; }

    // Called before the band is laid out for the current record; it may change the band's parts,
    // colour and enabled state, and ask for a new page.
    void setBeforePrint(Handler handler) { m_beforePrint = std::move(handler); }
    void setAfterPrint(Handler handler) { m_afterPrint = std::move(handler); }
    const Handler& beforePrint() const { return m_beforePrint; }
    const Handler& afterPrint() const { return m_afterPrint; }

    // Group headers: a new group starts whenever the expression changes from one record to the next.
    void setGroupExpression(GroupExpression expression) { m_groupExpression = std::move(expression); }
    const GroupExpression& groupExpression() const { return m_groupExpression; }
    // The header moves to the next page rather than print without the group's first detail line.
    void setKeepTogether(bool on) { m_keepTogether = on; }
    bool keepTogether() const { return m_keepTogether; }
    // The header prints again at the top of a page that continues its group.
    void setReprintOnNewPage(bool on) { m_reprintOnNewPage = on; }
    bool reprintOnNewPage() const { return m_reprintOnNewPage; }

    // Asked from a before-print handler: start a new page before this band unless the page is
    // still without data.
    void requestNewPage() { m_newPageRequested = true; }
    bool takeNewPageRequest() { return std::exchange(m_newPageRequested, false); }

private:
    QString m_name;
    BandKind m_kind;
    qreal m_height;
    QColor m_color = Qt::white;
    bool m_enabled = true;
    std::deque<ReportField> m_fields;
    Handler m_beforePrint;
    Handler m_afterPrint;
    GroupExpression m_groupExpression;
    bool m_keepTogether = false;
    bool m_reprintOnNewPage = false;
    bool m_newPageRequested = false;
};
