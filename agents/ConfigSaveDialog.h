#pragma once
// The CONFIG export of one agent: the user chooses a file, the dialog reads the
// agent's CONFIG through the facade and saves it there byte for byte. The file is
// written whole or not at all; nothing is written unless the read succeeded.
//
// GUI thread only. The look at the last folder, the read and the save go out from a
// worker, so a disk or an agent slow to answer never holds the window (no progress is
// shown); the dialog stays until the export has ended, since the file is written as
// soon as the agent answers.

#include "common/QvzRequestSender.h"
#include "common/QvzWholeFile.h"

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
    // True while the export is out: the dialog does not close until it has ended.
    bool ExportOut() const { return m_requests.Pending() > 0; }

public slots:
    void done(int result) override;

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
    // The export's outcome as the worker found it.
    enum class EExportOutcome { Saved, NotSaved, TimedOut, NoAccess, NoConfig, Failed };
    // Reads the agent's CONFIG and saves it whole to `path`. Runs on the worker.
    // `saved` gets the write's outcome when the agent's CONFIG came.
    static EExportOutcome Export(IQvzNetworkController *facade, const QByteArray &mac, const QString &path,
                                 StQvzSaveResult *saved);
    void ExportEnded(EExportOutcome outcome, const StQvzSaveResult &saved);
    // The file chooser, starting in `start`, then the export to the file chosen.
    void AskForFile(const QString &start);

    IQvzAgentDialogsHost &m_host;
    IQvzNetworkController &m_facade;
    QByteArray m_mac;
    QString m_lastFolder;
    CQvzRequestSender m_requests;
    // Looks at the last folder off the window's thread; never holds the dialog open.
    CQvzRequestSender m_folderLook;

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
