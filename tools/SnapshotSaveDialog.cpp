/*
 * Builds a fixed-size modal confirmation with one message and OK and Cancel buttons, and ends it
 * as accepted or rejected. It writes no snapshot itself; whoever opened it acts on the result.
 */
#include "SnapshotSaveDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

SnapshotSaveDialog::SnapshotSaveDialog(QWidget *parent) : QDialog(parent)
{
    // The same string is object name and translation context, so changing it would also detach the
    // texts from their translations.
    const char context[] = "SnapshotSaveDialog";
    setObjectName(QLatin1String(context));
    setWindowTitle(QCoreApplication::translate(context, "スナップショット保存"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    setModal(true);
    setFixedSize(420, 130);

    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(QCoreApplication::translate(context, "各機器の接続状態をスナップショットとして保存します。\n(ス"
                                                              "ナップショット設定がONになっている機器のみが監視対象となります)"),
                         this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setMinimumSize(396, 46);
    layout->addWidget(m_label);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setCenterButtons(true);
    layout->addWidget(m_buttonBox);
    // OK runs the override below, Cancel the reject inherited from QDialog.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &SnapshotSaveDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &SnapshotSaveDialog::reject);
}

void SnapshotSaveDialog::accept()
{
    // Hides the dialog and sets the result code that ends a running exec.
    done(QDialog::Accepted);
}
