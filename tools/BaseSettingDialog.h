/*
 * Keeps thirteen monitoring settings as plain members and gives them a form to be edited in.
 * Values come in through the long constructor, the template constructor that unpacks a record into
 * it, or SetValues, and go out through the getters, which Values() also uses to fill a record. The
 * text fields are described by a keyed table of limits, and each entry carries a bit of one shared
 * mask that governs the OK button. The getters read the held members and never the widgets, so
 * text still being typed does not show through them.
 */
#pragma once
// The monitoring settings dialog ("基本設定"): the thirteen values the main window
// keeps in group "BasicConfigInfo", edited in one form. The dialog reads and writes
// no storage: the window hands the values in, and after an accepted run reads them
// back through the getters.
//
// The window's own record goes in and out through the template constructor and
// Values()/SetValues(), which take any record with the stored keys' member names;
// so this library does not depend on the window's header.

#include <QDialog>
#include <QMap>

// Only pointers to these classes are used below, so declarations are enough. Code that calls a
// widget reached through Form() has to include that widget's own header.
class QCheckBox;
class QComboBox;
class QIntValidator;
class QLineEdit;
class QPushButton;

// Bare widget pointers without initialisers: none may be read before it has been assigned. Copying
// an object of this class copies the pointers and not the widgets.
class Ui_BaseSettingDialog
{
public:
    QLineEdit *lineEditTimeIntervalSlave;
    QLineEdit *lineEditNumLossSlave;
    QCheckBox *checkBoxFuncStatus;
    QLineEdit *lineEditFuncStatus;
    QCheckBox *checkBoxBandwidthUsage;
    QLineEdit *lineEditBandwidthUsage;
    // The member is spelled TermlInfo, but the matching slot below is spelled TermInfo, so a
    // search for one does not find the other.
    QLineEdit *lineEditTimeIntervalTermlInfo;
    QLineEdit *lineEditTimeIntervalExecution;
    QLineEdit *lineEditTimeWaitResponce;
    QLineEdit *lineEditNumDownDetect;
    QLineEdit *lineEditTimeStopPoe;
    QComboBox *comboBoxWholeMapPrintSize;
    QCheckBox *checkBoxDevice;
    QPushButton *pushButtonOK;
    QPushButton *pushButtonCancel;

    void setupUi(QDialog *dialog);
};

class BaseSettingDialog : public QDialog
{
    Q_OBJECT
public:
    // The validity mask with every field acceptable: OK is enabled exactly then.
    static constexpr unsigned kAllValid = 511;

    // The order of the arguments matters more than it looks: int and bool convert into each other
    // silently, and seven ints stand in a row from timeIntervalFuncStatus to timeStopPoe. Two
    // swapped arguments still compile and put a value into the wrong setting.
    BaseSettingDialog(int timeIntervalSlave, int numLossSlave, bool checkFuncStatus, bool checkBandwidthUsage,
                      int timeIntervalFuncStatus, int timeIntervalBandwidthUsage, int timeIntervalTerminalInfo,
                      int timeIntervalExecution, int timeWaitResponce, int numDownDetect, int timeStopPoe,
                      bool checkDevice, int wholeMapPrintSize, QWidget *parent = nullptr);

    // Takes the parent first, where the long constructor takes it last, which keeps the two
    // overloads apart. The record is only read while the call is made and no reference to it is
    // stored. A record lacking one of the named members fails to compile where this is used.
    template <class Settings>
    BaseSettingDialog(QWidget *parent, const Settings &v)
        : BaseSettingDialog(v.MoniTimeIntSlave, v.MoniNumTimeLossDetectSlave, v.MoniTimeIntFuncStatusCB,
                            v.MoniTimeIntBandwidthusageCB, v.MoniTimeIntFuncStatus, v.MoniTimeIntBandwidthusage,
                            v.MoniTimeIntTermInfo, v.MoniTimeIntExecution, v.MoniTimeWaitResponse,
                            v.MoniNumDownDetect, v.MoniTimeStopPoe, v.CompTargetDevice, v.WholeMapPrintSize, parent)
    {
    }

    // The held values as the caller's record (converts to any record with the keys' names).
    class CValues
    {
    public:
        // Stores a reference and reads nothing yet; the values are fetched when the conversion
        // below runs.
        explicit CValues(const BaseSettingDialog &dialog) : m_dialog(dialog) {}
        // The target type is deduced from what the caller initialises or assigns, so the receiving
        // variable has to name its record type. With auto the caller would get the CValues object
        // itself and no record.
        template <class Settings>
        operator Settings() const
        {
            // Value initialisation zeroes the members of a plain record that are not among the
            // thirteen. Assigning the result to an existing record therefore replaces those
            // members too, and does not merge into them.
            Settings v{};
            v.MoniTimeIntSlave = m_dialog.GetMonitoringTimeIntervalSlave();
            v.MoniNumTimeLossDetectSlave = m_dialog.GetMonitoringNumTimesUntilDetectLossSlave();
            v.MoniTimeIntFuncStatusCB = m_dialog.GetCheckFuncStatus();
            v.MoniTimeIntBandwidthusageCB = m_dialog.GetCheckBandwidthUsage();
            v.MoniTimeIntFuncStatus = m_dialog.GetMonitoringTimeIntervalFuncStatus();
            v.MoniTimeIntBandwidthusage = m_dialog.GetMonitoringTimeIntervalBandwidthUsage();
            v.MoniTimeIntTermInfo = m_dialog.GetMonitoringTimeIntervalTerminalInfo();
            v.MoniTimeIntExecution = m_dialog.GetMonitoringTimeIntervalExecution();
            v.MoniTimeWaitResponse = m_dialog.GetMonitoringTimeWaitResponce();
            v.MoniNumDownDetect = m_dialog.GetMonitoringNumDownDetect();
            v.MoniTimeStopPoe = m_dialog.GetMonitoringTimeStopPoe();
            v.CompTargetDevice = m_dialog.GetCheckDevice();
            v.WholeMapPrintSize = m_dialog.GetWholeMapPrintSize();
            return v;
        }

    private:
        // Not owned: the dialog has to outlive this object. A CValues that is kept and converted
        // later gives the values held at that later moment.
        const BaseSettingDialog &m_dialog;
    };
    // Cheap to call, since it only wraps the dialog; the thirteen reads happen in the conversion.
    CValues Values() const { return CValues(*this); }

    // Replaces the held values (what the getters return until an accepted run).
    template <class Settings>
    void SetValues(const Settings &v)
    {
        // Passes the members in SetHeld's parameter order, which is also that of the long
        // constructor. A setting added or moved has to change in all of these lists and in the
        // conversion of CValues.
        SetHeld(v.MoniTimeIntSlave, v.MoniNumTimeLossDetectSlave, v.MoniTimeIntFuncStatusCB,
                v.MoniTimeIntBandwidthusageCB, v.MoniTimeIntFuncStatus, v.MoniTimeIntBandwidthusage,
                v.MoniTimeIntTermInfo, v.MoniTimeIntExecution, v.MoniTimeWaitResponse, v.MoniNumDownDetect,
                v.MoniTimeStopPoe, v.CompTargetDevice, v.WholeMapPrintSize);
    }

    int GetMonitoringTimeIntervalSlave() const { return m_timeIntervalSlave; }
    int GetMonitoringNumTimesUntilDetectLossSlave() const { return m_numLossSlave; }
    bool GetCheckFuncStatus() const { return m_checkFuncStatus; }
    bool GetCheckBandwidthUsage() const { return m_checkBandwidthUsage; }
    int GetMonitoringTimeIntervalFuncStatus() const { return m_timeIntervalFuncStatus; }
    int GetMonitoringTimeIntervalBandwidthUsage() const { return m_timeIntervalBandwidthUsage; }
    int GetMonitoringTimeIntervalTerminalInfo() const { return m_timeIntervalTerminalInfo; }
    int GetMonitoringTimeIntervalExecution() const { return m_timeIntervalExecution; }
    int GetMonitoringTimeWaitResponce() const { return m_timeWaitResponce; }
    int GetMonitoringNumDownDetect() const { return m_numDownDetect; }
    int GetMonitoringTimeStopPoe() const { return m_timeStopPoe; }
    bool GetCheckDevice() const { return m_checkDevice; }
    // The paper of the whole map's print preview: 0 A4, 1 A6.
    int GetWholeMapPrintSize() const { return m_wholeMapPrintSize; }

    // OK needs this to equal kAllValid. A value of 507, for example, is 511 - 4: the field that
    // owns bit 4 is not acceptable while the others are.
    unsigned ValidityMask() const { return m_mask; }
    // The const covers the pointers only: a caller cannot make them point elsewhere, but can still
    // change the widgets behind them.
    const Ui_BaseSettingDialog &Form() const { return ui; }

    // Qt calls this before a watched object gets its own event, and a return of true would keep
    // the event from that object. LineEditFocusOut takes the same watched pointer to find the
    // field concerned.
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    // The names down to the bandwidth edit follow Qt's on_object_signal pattern. Where slots are
    // connected by name, the middle part must equal the widget's object name, so renaming either
    // side alone would drop the connection without a compile error.
    void on_lineEditTimeIntervalSlave_textChanged(const QString &text);
    void on_lineEditNumLossSlave_textChanged(const QString &text);
    void on_lineEditTimeIntervalTermInfo_textChanged(const QString &text);
    void on_lineEditTimeIntervalExecution_textChanged(const QString &text);
    void on_lineEditTimeWaitResponce_textChanged(const QString &text);
    void on_lineEditNumDownDetect_textChanged(const QString &text);
    void on_lineEditTimeStopPoe_textChanged(const QString &text);
    void on_lineEditFuncStatus_textChanged(const QString &text);
    void on_lineEditBandwidthUsage_textChanged(const QString &text);
    // This name and the next have no signal part at the end, so Qt's connection by name cannot
    // match them; they need an explicit connect.
    void on_checkBoxFuncStatus(bool check);
    void on_checkBoxBandwidthUsage(bool check);

private:
    // One row of the table of text fields: the edit, its fallback value, its limits and its place
    // in the mask.
    struct StField {
        QLineEdit *edit = nullptr;
        int defaultValue = 0;
        int minimum = 0;
        int maximum = 0;
        // Has to be a single bit that no other field uses. The nine lowest bits, 1 to 256, add up
        // to the 511 of kAllValid. The initial 0 stands for no bit, so such an entry could not
        // affect the mask.
        unsigned bit = 0;
    };

    void SetHeld(int timeIntervalSlave, int numLossSlave, bool checkFuncStatus, bool checkBandwidthUsage,
                 int timeIntervalFuncStatus, int timeIntervalBandwidthUsage, int timeIntervalTerminalInfo,
                 int timeIntervalExecution, int timeWaitResponce, int numDownDetect, int timeStopPoe,
                 bool checkDevice, int wholeMapPrintSize);
    void InitLineEdit();
    void LineEditFocusOut(QObject *watched);
    void ControlOKButton();
    void Jdg_FuncStatus_Changed(bool check);
    void Jdg_BandwidthUsage_Changed(bool check);
    // Sets or clears the field's mask bit from its text, then the OK rule.
    void JudgePlainField(int key);
    bool IsAcceptable(int key) const;
    int FieldValue(int key) const;

    Ui_BaseSettingDialog ui;
    // Looked up by the int key that JudgePlainField, IsAcceptable and FieldValue take. The
    // non-const operator[] of QMap inserts a default entry for an unknown key, and that entry
    // would have a null edit.
    QMap<int, StField> m_fields;

    // This member and the twelve after it have no initialiser, so construction has to set them all
    // before a getter is called.
    int m_timeIntervalSlave;
    int m_numLossSlave;
    bool m_checkFuncStatus;
    bool m_checkBandwidthUsage;
    int m_timeIntervalFuncStatus;
    int m_timeIntervalBandwidthUsage;
    int m_timeIntervalTerminalInfo;
    int m_timeIntervalExecution;
    int m_timeWaitResponce;
    int m_numDownDetect;
    int m_timeStopPoe;
    bool m_checkDevice;
    int m_wholeMapPrintSize;

    bool m_rememberedFuncStatus = true;
    bool m_rememberedBandwidthUsage = true;
    // Starts with no field acceptable, so OK may be enabled only after each field has been judged
    // and has set its bit.
    unsigned m_mask = 0;
};
