#pragma once
// The whole-network map ("一覧マップ"): every device below the tree's reference node,
// one row per device, indented by tree level, with connectors to the parent that
// carry both port numbers, the link's VLANs and, by colour, its speed; rebuilt on
// request and printed on A4 or A6 paper through a print preview.
//
// The map reads only copies through IQvzToolsHost and changes nothing outside
// itself. GUI thread only; application-modal, deleted when closed.

#include "tools/WholeMapRules.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class IQvzToolsHost;
class QFontMetrics;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QScrollArea;
class QToolButton;

// The window's form.
struct CWholeMapUi {
    QWidget *buttonAreaWidget = nullptr;
    QToolButton *updateButton = nullptr;
    QToolButton *printButton = nullptr;
    QWidget *legendLabelWidget = nullptr;
    QWidget *updateWidget = nullptr;
    QLabel *updateString = nullptr;
    QLabel *date = nullptr;
    QWidget *portNumVlanIdWidget = nullptr;
    QLabel *lineLabel = nullptr;
    QLabel *parentPortNum = nullptr;
    QLabel *vlanid = nullptr;
    QLabel *myPortNum = nullptr;
    QWidget *linkSpeedLegendWidget = nullptr;
    QLabel *Hanrei_Pic = nullptr;
    QLabel *Hanrei_Text = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;

    void setupUi(QWidget *window);
};

class CWholeMap : public QWidget
{
    Q_OBJECT

public:
    enum EMessageIndex {
        MESSAGE_PRINT_OUT_OF_MEMORY = 0,
        MESSAGE_PRINT_FILE_NOT_WRITTEN = 1, // %1: the file printed to
        MESSAGE_PRINT_NOT_STARTED = 2,      // %1: the printer's name
        MESSAGE_PRINT_FILE_CUT = 3,         // %1: the file printed to
        MESSAGE_PRINT_FAILED = 4,           // %1: the printer's name
    };

    explicit CWholeMap(IQvzToolsHost &host, QWidget *parent = nullptr);
    ~CWholeMap() override;

    // Keeps the three values, builds the map once and shows the window.
    void showWindow(const QByteArray &referenceMac, const QByteArray &interfaceMac, int printSize);
    // One build of the map from the current tree.
    void createTree();

    // Whether the bytes are a PDF written to its end (its cross-reference table where
    // its trailer says); false for a printout cut short or missing a stretch.
    static bool IsWholePdf(const QByteArray &bytes);
    // The paper, orientation and margins of the preview.
    void PaperSizeSpecific(QPrinter *printer) const;
    static QString getMessageTable(EMessageIndex index);

    // What printing and tests read between builds.
    const QList<stLayerInfo> &LayerInfoList() const { return m_layers; }
    int TotalHeight() const { return m_totalHeight; }
    int PrintSize() const { return m_printSize; }
    QWidget *Canvas() const { return m_canvas; }
    const CWholeMapUi &Form() const { return m_ui; }
    // The rows each printed page of the last paint held.
    const QList<QvzWholeMap::StPage> &LastPagePlan() const { return m_lastPlan; }

public slots:
    void updateTree();
    // Opens the print preview; returns when it is closed.
    void printTree();
    // Paints every page on the printer: the legend strip heads the first page, the
    // rows follow in slices of whole rows, each page rendering only its own rows. A
    // printout to a file is drawn into memory and saved on the save queue's worker:
    // it replaces that file only when written whole, and one that fails says what
    // failed in a box once the worker reports (nothing when the map is gone by then).
    void redrawPreview(QPrinter *printer);

private:
    void init();
    bool createMostTopLevelItem();
    void createChildren(const QByteArray &parentMac);
    void createSlave(const QByteArray &mac, const QByteArray &parentMac, int parentPort);
    void createDANTE(const QByteArray &mac, const QByteArray &parentMac, int parentPort);
    void createTerm(const QByteArray &mac, const QByteArray &parentMac, int parentPort);
    void createSlaveInfo(const QByteArray &mac, QString &text);
    void createTerminalInfo(const QByteArray &mac, QString &text);
    void createTreeLabel(ETreeLabelKind kind, const QByteArray &mac, const QString &text, const QByteArray &parentMac,
                         int parentPort);
    int createLayerInfo(const QByteArray &mac, const QByteArray &parentMac, int ownPort, int parentPort,
                        const QString &text, const QFontMetrics &metrics);
    unsigned getPortNum(const QByteArray &mac, const QByteArray &parentMac);
    QString getVLANID(const QByteArray &mac, int port);
    // The picture file a terminal's label shows (the icon folder's, or one of ours).
    QString terminalPicturePath(const QByteArray &mac);
    // The picture cache's word that these files' pictures are decoded: the labels that
    // show one of them take it.
    void picturesReady(const QStringList &files);
    void createTreeLine();
    void SetTextColour(const QColor &colour, bool withLegendText);
    void ShowOutOfMemory();
    // Printing could not begin on that printer: what failed, with the file or the printer.
    void ShowNotStarted(const QPrinter &printer);
    // A printout that began and failed: the message with the file or the printer.
    void ShowPrintFailed(EMessageIndex message, const QString &where);
    enum class EPaintResult {
        Painted,      // every page, and the painter ended well
        NotStarted,   // the painter could not begin: nothing written, nothing shown yet
        FailureShown, // given up, and already said why (no memory for a page)
        Failed,       // a page or the end failed
    };
    // Every page on the printer.
    EPaintResult PaintPages(QPagedPaintDevice *printer);

    IQvzToolsHost &m_host;
    CWholeMapUi m_ui;
    QByteArray m_referenceMac;
    QByteArray m_interfaceMac;
    int m_depth = 0;
    QList<QByteArray> m_visited;
    QSet<QByteArray> m_visitedSet;
    QList<stLayerInfo> m_layers;
    int m_rowsHeight = 0; // the sum of the heights of the rows placed so far
    QWidget *m_canvas = nullptr;
    // The terminals' labels on the canvas with the picture file each shows.
    QList<QPair<QPointer<QLabel>, QString>> m_terminalPictures;
    QMutex m_mutex;
    int m_printSize = 0;
    int m_totalHeight = 0;
    QList<QvzWholeMap::StPage> m_lastPlan;
};

// The whole-map button: the VLANs of the tree's devices are collected first, then
// the map opens on the reference node, whatever came of the collection. The map
// deletes itself when closed.
CWholeMap *QvzOpenWholeMap(IQvzToolsHost &host, int printSize);
