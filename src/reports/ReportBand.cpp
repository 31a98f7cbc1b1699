/*
 * Builds a band's parts: captions with fixed text, data parts computed from the print context, and
 * coloured rules, each appended and returned by reference for further setup such as a mask or a
 * sheet label. Parts live in a deque, so a reference handed out earlier stays valid as more parts
 * are added, which the report builders rely on when they keep one and add others after it. field()
 * finds a part by name for before-print handlers.
 */
#include "ReportBand.h"

#include <stdexcept>

ReportBand::ReportBand(const QString& name, BandKind kind, qreal height)
    : m_name(name), m_kind(kind), m_height(height)
{
}

ReportField& ReportBand::addCaption(const QString& name, const QRectF& rect, const QString& caption,
                                    Qt::Alignment alignment)
{
    ReportField f;
    f.name = name;
    f.rect = rect;
    f.caption = caption;
    f.alignment = alignment;
    m_fields.push_back(std::move(f));
    return m_fields.back();
}

ReportField& ReportBand::addData(const QString& name, const QRectF& rect,
                                 std::function<QVariant(const PrintContext&)> data, Qt::Alignment alignment)
{
    ReportField f;
    f.name = name;
    f.rect = rect;
    f.data = std::move(data);
    f.alignment = alignment;
    m_fields.push_back(std::move(f));
    return m_fields.back();
}

ReportField& ReportBand::addRule(const QString& name, const QRectF& rect, const QColor& color)
{
    ReportField f;
    f.name = name;
    f.rect = rect;
    f.color = color;
    f.rule = true;
    m_fields.push_back(std::move(f));
    return m_fields.back();
}

ReportField& ReportBand::field(const QString& name)
{
    // The first part with the name wins when two share it.
    for (ReportField& f : m_fields)
        if (f.name == name)
            return f;
    // Throws instead of returning a placeholder, so a misspelt name in a handler fails the first
    // time it runs.
    throw std::logic_error(("report band " + m_name + " has no part " + name).toStdString());
}
