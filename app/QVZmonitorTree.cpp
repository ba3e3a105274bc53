// The main window's share of the network tree: the names the window keeps, handed to
// the tree's pane (app/CNetworkTreePane).

#include "QVZmonitor.h"

#include "views/CMessageArea.h"

int QVZmonitor::InitTree()
{
    return m_treePane->InitTree();
}

bool QVZmonitor::IsChangeColor(quint32 number, QColor &colour)
{
    return m_messageArea ? m_messageArea->IsChangeColor(number, colour) : true;
}

QJsonArray QVZmonitor::TreeHookItems()
{
    return m_treePane->TreeHookItems();
}
