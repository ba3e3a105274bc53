#pragma once
// The flow bar of the Dante panel: a label that paints the unicast flows in green and
// the multicast flows in yellow after them, each by its share of the maximum; the
// free rest is left unpainted, so with the background filling off (as the main
// window's form places it) the panel picture shows through.

#include <QLabel>

class QPaintLabel : public QLabel
{
    Q_OBJECT

public:
    explicit QPaintLabel(QWidget *parent = nullptr);
    ~QPaintLabel() override;

    // Each returns 0. SetMax does not repaint: the panel sets it after the two counts.
    int SetMax(unsigned int max);
    int SetUnicast(unsigned int unicast);
    int SetMulticast(unsigned int multicast);

    unsigned int Max() const { return m_max; }
    unsigned int Unicast() const { return m_unicast; }
    unsigned int Multicast() const { return m_multicast; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    unsigned int m_max = 0;
    unsigned int m_unicast = 0;
    unsigned int m_multicast = 0;
};
