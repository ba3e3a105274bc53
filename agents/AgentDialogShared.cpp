/*
 * Normalises MAC bytes, fits dialogs to their contents and keeps long paths readable in narrow
 * fields. An elided field keeps the full path aside and cuts it afresh at each resize, so a field
 * made wider shows more of it again. A dialog must have its layout before it is fitted, or it just
 * takes the caller's size.
 */
#include "AgentDialogShared.h"

#include <QFontMetrics>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>

Q_LOGGING_CATEGORY(lcAgentDialogs, "meshlook.agents.dialogs")

QByteArray QvzAgentMac(const QByteArray &mac)
{
    return mac.size() == 6 ? mac : QByteArray(6, '\0');
}

QByteArray QvzAgentMac(const unsigned char *mac)
{
    return mac ? QByteArray(reinterpret_cast<const char *>(mac), 6) : QByteArray(6, '\0');
}

void QvzShowPathElided(QLineEdit *field, const QString &path)
{
    if (!field || path.isEmpty())
        return;
    // The field's frame and text margins take part of its width.
    const int room = qMax(0, field->width() - 10);
    field->setText(field->fontMetrics().elidedText(path, Qt::ElideLeft, room));
}

CQvzElidedPathField::CQvzElidedPathField(QLineEdit *field) : QObject(field), m_field(field)
{
    // Needs a non-null field, which also becomes the parent and so deletes this object with
    // itself.
    field->installEventFilter(this);
}

void CQvzElidedPathField::SetPath(const QString &path)
{
    m_path = path;
    QvzShowPathElided(m_field, m_path);
}

bool CQvzElidedPathField::eventFilter(QObject *watched, QEvent *event)
{
    // The field already has its new width when the resize event arrives.
    if (watched == m_field && event->type() == QEvent::Resize)
        QvzShowPathElided(m_field, m_path);
    // False lets the field handle the event too.
    return false;
}

void QvzFitDialog(QWidget *dialog, int width, int height)
{
    QLayout *layout = dialog->layout();
    if (!layout) {
        dialog->resize(width, height);
        dialog->setFixedHeight(height);
        return;
    }
    layout->activate();
    const int fitWidth =
        qBound(dialog->minimumWidth(), qMax(width, layout->totalSizeHint().width()), dialog->maximumWidth());
    int fitHeight = layout->totalSizeHint().height();
    // Wrapped texts need more height in a narrow dialog, so the height is asked for the width
    // chosen above.
    if (layout->hasHeightForWidth())
        fitHeight = qMax(fitHeight, layout->totalHeightForWidth(fitWidth));
    dialog->resize(fitWidth, dialog->height());
    dialog->setFixedHeight(qMax(height, fitHeight));
}

QString QvzFileFilter(eFileselectDialogFilterType type)
{
    return CStringResorceCommon::getMsgString(QVariant::fromValue(type));
}
