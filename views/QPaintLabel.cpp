/*
 * Paints up to two outlined bars over a label, from counts kept in the widget. The setters only
 * store values, and those of the two counts also ask for a repaint; paintEvent works the parts out
 * afresh from the current size, so a resize needs no extra step.
 */
#include "QPaintLabel.h"

#include "DantePanelRules.h"

#include <QPainter>
#include <QPalette>

namespace {

void PaintPart(QWidget *widget, const QRect &part, const QColor &colour)
{
    // An empty part would still leave an outline: a width of 0 becomes -1 after the adjustment
    // below.
    if (part.isEmpty())
        return;
    // The painter ends with this call, as a widget takes only one active painter at a time and the
    // next part opens its own.
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(colour);
    // A 1-pixel pen centred half a pixel in: the outline covers exactly the part's
    // first and last pixels, not half of the pixels around it.
    painter.drawRect(QRectF(part).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace

QPaintLabel::QPaintLabel(QWidget *parent) : QLabel(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QPaintLabel"));
    resize(400, 300);
    QPalette palette;
    const QBrush white(QColor(255, 255, 255));
    const QBrush black(QColor(0, 0, 0));
    const QBrush grey(QColor(120, 120, 120));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush &text = group == QPalette::Disabled ? grey : white;
        palette.setBrush(group, QPalette::WindowText, text);
        palette.setBrush(group, QPalette::Text, text);
        palette.setBrush(group, QPalette::Base, white);
        palette.setBrush(group, QPalette::Window, black);
    }
    setPalette(palette);
    setAutoFillBackground(true);
    setWindowTitle(tr("QPaintLabel"));
}

QPaintLabel::~QPaintLabel() = default;

int QPaintLabel::SetMax(unsigned int max)
{
    m_max = max;
    return 0;
}

int QPaintLabel::SetUnicast(unsigned int unicast)
{
    m_unicast = unicast;
    // Only schedules the repaint, so counts set one after the other can share one.
    update();
    return 0;
}

int QPaintLabel::SetMulticast(unsigned int multicast)
{
    m_multicast = multicast;
    update();
    return 0;
}

// QLabel's own painting is not called, so a text or pixmap set on the label is not drawn.
void QPaintLabel::paintEvent(QPaintEvent *)
{
    const StQvzFlowBarParts parts = QvzFlowBarParts(width(), height(), m_max, m_unicast, m_multicast);
    PaintPart(this, parts.unicast, QColor(64, 212, 92));
    PaintPart(this, parts.multicast, QColor(251, 215, 16));
}
