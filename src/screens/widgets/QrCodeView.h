#pragma once

#include "core/QrCode.h"

#include <QWidget>

// A QR code with its text under it, for a phone's camera across a hall: each module a whole
// number of pixels, so no edge is blurred, and the quiet zone always light. A text no code can
// hold is shown without one.
class QrCodeView : public QWidget
{
    Q_OBJECT
public:
    explicit QrCodeView(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    const QrCode& code() const { return m_code; }

    // The largest whole module size at which the code and the text line fit in `area`; 0 when
    // even one pixel per module does not fit.
    int moduleSize(const QSize& area) const;
    // Where the code is drawn in `area`: centred along the top, quiet zone included.
    QRect codeRect(const QSize& area) const;

    // The address's type: the widget's own, or smaller where the widget is narrower than it.
    QFont textFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textHeight() const;

    QString m_text;
    QrCode m_code;
};
