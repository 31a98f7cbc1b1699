#pragma once

#include "ReportBand.h"
#include "ReportDocument.h"

#include <QLocale>
#include <QSizeF>
#include <deque>

// A banded report: bands over a run of records, laid out into pages.
//
// Page 1 starts with the title; every page then has the column header, the group headers and
// detail lines as they fit, and the page footer at the bottom; the summary follows the last record.
// With no records the report still prints its title, header and footer.
class BandReport
{
public:
    explicit BandReport(const QString& title);

    ReportBand& addBand(const QString& name, BandKind kind, qreal height);
    ReportBand& band(const QString& name);
    void setRecordCount(int count) { m_recordCount = count; }
    // How numbers and dates are shown.
    void setLocale(const QLocale& locale) { m_locale = locale; }
    // The paper, in points; US Letter portrait unless set. The margins stay those of every report.
    void setPageSize(const QSizeF& size) { m_pageSize = size; }

    ReportDocument run();

private:
    struct Layout;

    QString m_title;
    int m_recordCount = 0;
    QLocale m_locale;
    QSizeF m_pageSize;
    std::deque<ReportBand> m_bands;
};
