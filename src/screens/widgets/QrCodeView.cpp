#include "QrCodeView.h"

#include "screens/FontFit.h"

#include <QPainter>
#include <algorithm>

namespace {

// Pixels per module a camera reads from a few metres without trouble.
constexpr int PreferredModule = 4;

} // namespace

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QrCodeView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_code = QrCode::encode(text);
    updateGeometry();
    update();
}

QFont QrCodeView::textFont() const
{
    // A place narrower than the address (a corner of the audience display) sets it smaller rather
    // than cut it: a phone that cannot read the code needs it whole.
    return FontFit::shrunk(font(), m_text, width(), 6);
}

int QrCodeView::textHeight() const
{
    return m_text.isEmpty() ? 0 : QFontMetrics(textFont()).height();
}

int QrCodeView::moduleSize(const QSize& area) const
{
    if (m_code.isEmpty())
        return 0;
    const int side = std::min(area.width(), area.height() - textHeight());
    return std::max(0, side / m_code.size());
}

QRect QrCodeView::codeRect(const QSize& area) const
{
    const int side = moduleSize(area) * m_code.size();
    return QRect((area.width() - side) / 2, 0, side, side);
}

QSize QrCodeView::sizeHint() const
{
    // Wide enough for the text too; the code then takes what that width gives it.
    const int width = std::max(m_code.size() * PreferredModule, fontMetrics().horizontalAdvance(m_text));
    return QSize(width, heightForWidth(width));
}

QSize QrCodeView::minimumSizeHint() const
{
    // The address is never cut: a phone that cannot read the code needs it whole.
    const int width = std::max(m_code.size(), fontMetrics().horizontalAdvance(m_text));
    return QSize(width, heightForWidth(width));
}

int QrCodeView::heightForWidth(int width) const
{
    const int module = m_code.isEmpty() ? 0 : width / m_code.size();
    return module * m_code.size() + textHeight();
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect code = codeRect(size());
    const int module = moduleSize(size());
    if (module > 0) {
        // Light under the whole code, quiet zone included, whatever the window's colours.
        p.fillRect(code, Qt::white);
        for (int y = 0; y < m_code.size(); ++y)
            for (int x = 0; x < m_code.size(); ++x)
                if (m_code.dark(x, y))
                    p.fillRect(code.x() + x * module, code.y() + y * module, module, module, Qt::black);
    }
    if (!m_text.isEmpty()) {
        const QRect line(0, code.bottom() + 1, width(), textHeight());
        p.setFont(textFont());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, m_text);
    }
}
