/*
 * Builds and runs a fixed-size modal popup that edits either one line of text or one choice from a
 * list of icons. The constructor creates both editors, hides them, then fills and shows just the
 * one the item's edit type asks for, and keeps copies of the item's data. show() blocks in exec()
 * while the button slots record the outcome in m_result and close the dialog; it then reads that
 * flag and the visible editor. The combo box row doubles as an index into m_items, so both must
 * keep the same order.
 */
#include "views/CTableWidgetItemChangeDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

QString CIconItem::getIconName() const
{
    // The path is only split as text, so the file need not exist: ":/a/b.png" gives "b.png" and an
    // empty path gives an empty name.
    return QFileInfo(m_iconPath).fileName();
}

CTableWidgetItemChangeDialogItem::CTableWidgetItemChangeDialogItem(eEditType type, const QVariant &value, bool black)
    : m_editType(type), m_black(black)
{
    // A variant that holds something else and cannot be converted gives an empty list here, not an
    // error.
    if (type == eEditType_Icon)
        m_comboBoxItems = value.value<QList<CIconItem>>();
    else
        m_lineEditText = value.toString();
}

void Ui_TableWidgetItemChangeDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("TableWidgetItemChangeDialog"));
    dialog->resize(403, 100);
    // Equal minimum and maximum sizes keep the user from resizing the popup, which the fixed child
    // positions below rely on.
    dialog->setMinimumSize(403, 100);
    dialog->setMaximumSize(403, 100);
    dialog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Each widget gets the dialog as its parent, which deletes it; the pointers kept in the form
    // own nothing.
    lineEdit = new QLineEdit(dialog);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setGeometry(20, 20, 360, 30);
    Cancel = new QPushButton(dialog);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(306, 60, 75, 23);
    OK = new QPushButton(dialog);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(220, 60, 75, 23);
    comboBox = new QComboBox(dialog);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    // Covers nearly the same area as the line edit, so one of the two has to be hidden.
    comboBox->setGeometry(20, 21, 361, 31);
    // Must come last, as it writes through the button pointers set above.
    retranslateUi(dialog);
}

void Ui_TableWidgetItemChangeDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("TableWidgetItemChangeDialog", "Dialog"));
    Cancel->setText(QCoreApplication::translate("TableWidgetItemChangeDialog", "キャンセル"));
    OK->setText(QCoreApplication::translate("TableWidgetItemChangeDialog", "OK"));
}

// A parent that is not a widget casts to null, and the popup then has no owner.
CTableWidgetItemChangeDialog::CTableWidgetItemChangeDialog(const CTableWidgetItemChangeDialogItem &item,
                                                           const QString &title, QObject *parent)
    : QDialog(qobject_cast<QWidget *>(parent))
{
    ui.setupUi(this);
    connect(ui.OK, &QPushButton::clicked, this, &CTableWidgetItemChangeDialog::on_okButtonClicked);
    connect(ui.Cancel, &QPushButton::clicked, this, &CTableWidgetItemChangeDialog::on_cancelButtonClicked);
    // Wider than the 75 pixels of the form: 306 + 90 = 396 still fits the 403-pixel dialog.
    ui.Cancel->setGeometry(306, 60, 90, 23);

    setWindowModality(Qt::ApplicationModal);
    // A title bar without close, minimise, maximise or help button: only OK and
    // Cancel end the popup.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(title);
    hideAllControl();

    if (item.getEditType() == eEditType_Icon) {
        const QList<CIconItem> items = item.getComboBoxItem();
        // With no item marked as selected the first one is preset; with several marked, the last
        // one wins.
        int current = 0;
        for (int i = 0; i < items.size(); ++i) {
            ui.comboBox->addItem(items.at(i).getIcon(), QString(), items.at(i).getIconPath());
            if (items.at(i).getSelected())
                current = i;
        }
        if (item.isBackgroundColorIsBlack()) {
            ui.comboBox->setStyleSheet(QStringLiteral(
                "QComboBox:read-only{background-color: rgb(76, 76, 76);color: white;padding: 0px 12px 0px 6px;}"
                "QComboBox:editable{background-color: rgb(76, 76, 76);color: white;}"
                "QComboBox QAbstractItemView{background-color: rgb(76, 76, 76);color: white;}"));
        }
        ui.comboBox->setIconSize(QSize(65, 32));
        // On an empty list row 0 does not exist and the combo box stays at -1, which show() checks
        // for.
        ui.comboBox->setCurrentIndex(current);
        ui.comboBox->show();
    } else {
        if (item.isBackgroundColorIsBlack())
            ui.lineEdit->setStyleSheet(QStringLiteral("QLineEdit{background-color: rgb(76, 76, 76);color: white;}"));
        ui.lineEdit->setText(item.getLineEditText());
        ui.lineEdit->show();
    }

    m_editType = item.getEditType();
    m_text = item.getLineEditText();
    m_items = item.getComboBoxItem();
    m_black = item.isBackgroundColorIsBlack();
}

CTableWidgetItemChangeDialog::~CTableWidgetItemChangeDialog() = default;

bool CTableWidgetItemChangeDialog::show(QVariant &value)
{
    exec();
    if (!m_result)
        return false;
    if (m_editType == eEditType_Icon) {
        const int index = ui.comboBox->currentIndex();
        // The list is never empty in use (the built-in icon is always offered); an
        // empty one hands back a default record rather than reading past the list.
        value = QVariant::fromValue(index >= 0 && index < m_items.size() ? m_items.at(index) : CIconItem());
    } else {
        value = ui.lineEdit->text();
    }
    return true;
}

void CTableWidgetItemChangeDialog::hideAllControl()
{
    ui.lineEdit->hide();
    ui.comboBox->hide();
}

void CTableWidgetItemChangeDialog::keyPressEvent(QKeyEvent *event)
{
    // The base dialog would close on Escape and press OK on Return; neither may end
    // an edit here.
    if (event->key() == Qt::Key_Escape)
        event->ignore();
}

void CTableWidgetItemChangeDialog::on_okButtonClicked()
{
    m_result = true;
    accept();
}

void CTableWidgetItemChangeDialog::on_cancelButtonClicked()
{
    // Written although the flag starts as false: an earlier OK or a setResult(true) may have left
    // it true.
    m_result = false;
    accept();
}
