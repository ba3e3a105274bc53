#pragma once
// The CONFIG export of one agent: the user chooses a file, the dialog reads the
// agent's CONFIG through the facade and saves it there byte for byte. The file is
// written whole or not at all; nothing is written unless the read succeeded.
//
// GUI thread only; the read blocks it (no progress is shown).

#include <QByteArray>
#include <QDialog>
#include <QString>

class IQvzAgentDialogsHost;
class IQvzNetworkController;
class QLabel;
class QPushButton;

class ConfiglSaveDialog : public QDialog
{
    Q_OBJECT

public:
    ConfiglSaveDialog(const unsigned char *mac, IQvzAgentDialogsHost &host, IQvzNetworkController &facade,
                      QWidget *parent = nullptr);

    QString LastFolder() const { return m_lastFolder; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_pushButtonExecute_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonOK_clicked();

private:
    void BuildForm();
    // Writes `data` whole to `path`; false when it could not be saved.
    static bool SaveWhole(const QString &path, const QByteArray &data);

    IQvzAgentDialogsHost &m_host;
    IQvzNetworkController &m_facade;
    QByteArray m_mac;
    QString m_lastFolder;

    QLabel *label_title = nullptr;
    QLabel *label_detail = nullptr;
    QPushButton *pushButtonCancel = nullptr;
    QPushButton *pushButtonExecute = nullptr;
    QPushButton *pushButtonOK = nullptr;
};

// Runs the CONFIG export of the agent `mac` (six bytes; six zero bytes otherwise)
// modally over `parent` and deletes it.
void ConfigSaveClicked(QWidget *parent, const QByteArray &mac, IQvzAgentDialogsHost &host,
                       IQvzNetworkController &facade);
