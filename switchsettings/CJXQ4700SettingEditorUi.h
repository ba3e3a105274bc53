#pragma once
// The item editor's form ("JXQ4700SettingUi"): an item label, one table per tab, the
// port explanation label and three blue buttons on a fixed 830 x 510 white window. Its
// texts are translated in the form's own context. Beside it, the small readers every
// unit of the editor shares.

#include "switchsettings/CJXQ4700Setting.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

class Ui_JXQ4700SettingUi
{
public:
    QLabel *itemLabel = nullptr;
    QTableWidget *tableWidget_switch = nullptr;
    QTableWidget *tableWidget_port = nullptr;
    QPushButton *settingOK = nullptr;
    QPushButton *settingCancel = nullptr;
    QLabel *label_ExtextPort = nullptr;
    QPushButton *settingVLAN = nullptr;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("JXQ4700SettingUi"));
        form->resize(830, 510);
        form->setMinimumSize(830, 510);
        form->setMaximumSize(830, 510);
        QPalette palette = form->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(255, 255, 255));
            palette.setColor(group, QPalette::Window, QColor(255, 255, 255));
        }
        form->setPalette(palette);
        form->setAutoFillBackground(true);
        // The cells and buttons take the form's font, as in the tag-VLAN and mirroring
        // dialogs; the larger default of the platform clips the longer option texts.
        form->setFont(QFont(QStringLiteral("Meiryo UI"), 9));

        itemLabel = new QLabel(form);
        itemLabel->setObjectName(QStringLiteral("itemLabel"));
        itemLabel->setGeometry(30, 10, 800, 30);
        QFont heading(QStringLiteral("Meiryo UI"), 15);
        heading.setWeight(75);
        heading.setUnderline(true);
        itemLabel->setFont(heading);
        itemLabel->setFrameShadow(QFrame::Sunken);

        tableWidget_switch = makeTable(form, QStringLiteral("tableWidget_switch"), 4, 100);
        tableWidget_port = makeTable(form, QStringLiteral("tableWidget_port"), 3, 200);

        settingOK = makeButton(form, QStringLiteral("settingOK"), QRect(660, 470, 65, 30), 65);
        settingCancel = makeButton(form, QStringLiteral("settingCancel"), QRect(728, 470, 65, 30), 65);
        label_ExtextPort = new QLabel(form);
        label_ExtextPort->setObjectName(QStringLiteral("label_ExtextPort"));
        label_ExtextPort->setGeometry(30, 40, 741, 61);
        settingVLAN = makeButton(form, QStringLiteral("settingVLAN"), QRect(30, 470, 120, 30), 120);

        retranslateUi(form);
    }

    void retranslateUi(QWidget *form)
    {
        form->setWindowTitle(tr("Form"));
        itemLabel->setText(tr("TextLabel"));
        for (QTableWidget *table : {tableWidget_switch, tableWidget_port}) {
            if (!table->horizontalHeaderItem(0))
                table->setHorizontalHeaderItem(0, new QTableWidgetItem);
            table->horizontalHeaderItem(0)->setText(tr("1"));
        }
        settingOK->setText(tr("設定"));
        settingCancel->setText(tr("キャンセル"));
        label_ExtextPort->setText(tr("portタブ設定情報説明文"));
        settingVLAN->setText(tr("VLANの登録"));
    }

private:
    static QString tr(const char *text)
    {
        return QCoreApplication::translate("JXQ4700SettingUi", text);
    }

    static QTableWidget *makeTable(QWidget *form, const QString &name, int columns, int minimumSection)
    {
        auto *table = new QTableWidget(form);
        table->setObjectName(name);
        table->setGeometry(30, 39, 760, 421);
        table->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
        table->setFrameShape(QFrame::NoFrame);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setAutoScroll(true);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setShowGrid(true);
        table->setRowCount(0);
        table->setColumnCount(columns);
        table->horizontalHeader()->setVisible(false);
        table->horizontalHeader()->setDefaultSectionSize(200);
        table->horizontalHeader()->setMinimumSectionSize(minimumSection);
        table->verticalHeader()->setVisible(false);
        table->verticalHeader()->setMinimumSectionSize(30);
        table->setAutoFillBackground(true);
        QPalette palette = table->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(240, 240, 240));
            palette.setColor(group, QPalette::Window, QColor(240, 240, 240));
        }
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
        table->setPalette(palette);
        table->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(240, 240, 240); }"
                                            "QHeaderView::section { background-color: rgb(240, 240, 240); color: black; }"
                                            "QHeaderView { background-color: rgb(240, 240, 240); }"));
        return table;
    }

    static QPushButton *makeButton(QWidget *form, const QString &name, const QRect &geometry, int maximumWidth)
    {
        auto *button = new QPushButton(form);
        button->setObjectName(name);
        button->setGeometry(geometry);
        button->setMinimumSize(52, 28);
        button->setMaximumSize(maximumWidth, 30);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background-color: rgb(0, 0, 127); border-style: outset; border-width: 2px;"
            " border-radius: 5px; border-color: beige; min-width: 4em; min-height: 2em; }"
            "QPushButton:disabled { color: gray; background-color: lightgray; }"));
        return button;
    }
};

struct CJXQ4700Setting::Ui : public Ui_JXQ4700SettingUi {
};

// A radio pair read as a number: 1 for the first radio, 0 for the second, -1 when
// neither is checked (a value that was not read and that the user did not choose).
inline int pairValue(const QRadioButton *first, const QRadioButton *second)
{
    if (first && first->isChecked())
        return 1;
    if (second && second->isChecked())
        return 0;
    return -1;
}

// A check box or radio read as a number; 0 where the widget does not exist.
inline int checkedValue(const QAbstractButton *button)
{
    return button && button->isChecked() ? 1 : 0;
}

// Shows a membership that was not read as partly checked, kept unless the user clicks
// the box; that click decides it, and it cannot be made unknown again.
inline void showMembershipNotRead(QCheckBox *box)
{
    box->setCheckState(Qt::PartiallyChecked);
    QObject::connect(box, &QCheckBox::stateChanged, box, [box](int state) {
        if (state != Qt::PartiallyChecked)
            box->setTristate(false);
    });
}

// A group or trunk box read as a number: 1 joined, 0 not, -1 for a membership that was
// not read and that the user left as it is (shown partly checked).
inline int groupValue(const QCheckBox *box)
{
    if (!box || box->checkState() == Qt::Unchecked)
        return 0;
    return box->checkState() == Qt::Checked ? 1 : -1;
}

inline int comboIndex(const QComboBox *combo)
{
    return combo ? combo->currentIndex() : 0;
}
