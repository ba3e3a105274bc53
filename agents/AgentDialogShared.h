#pragma once
// Small pieces the per-agent dialogs share: their log category, the six MAC bytes
// they copy from a caller, the left-elided path of their read-only fields and the
// file choices' filters.

#include "common/CStringResorceCommon.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <limits>

class QLineEdit;

Q_DECLARE_LOGGING_CATEGORY(lcAgentDialogs) // "meshlook.agents.dialogs"

// The agent's six MAC bytes from a caller's value: six zero bytes unless it holds
// exactly six.
QByteArray QvzAgentMac(const QByteArray &mac);
// The same from a raw buffer of six bytes (null: six zero bytes).
QByteArray QvzAgentMac(const unsigned char *mac);

// Shows `path` in `field` elided on the left to the field's width, so the file name
// stays visible; an empty path leaves the field alone.
void QvzShowPathElided(QLineEdit *field, const QString &path);

// Keeps a field showing its path elided at whatever width the layout gives it: the
// dialog's own resize comes before its children have their final widths.
class CQvzElidedPathField : public QObject
{
public:
    explicit CQvzElidedPathField(QLineEdit *field);
    void SetPath(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    QString m_path;
};

// The catalogue's filter list of a file choice, joined by ";;".
QString QvzFileFilter(eFileselectDialogFilterType type);

// Gives the dialog the form's width and fixes its height, each grown to what its
// layout asks when that is more: a platform font larger than the one the form was
// drawn with must not clip its texts.
void QvzFitDialog(QWidget *dialog, int width, int height);

// The largest file the agent transfers take: it is held whole in one byte array
// (the largest one Qt can allocate, its header and closing zero byte within a signed
// 32-bit size), so its length also fits the facade's signed 32-bit length.
constexpr qint64 kQvzAgentFileMax =
    qint64(std::numeric_limits<int>::max()) - qint64(sizeof(QByteArrayData)) - 1;
