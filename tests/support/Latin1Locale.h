#pragma once
// Swaps the locale's 8-bit encoding for Latin-1, where Japanese cannot be
// written, so that anything that still goes through the locale shows up.

#include <QTextCodec>

class Latin1Locale
{
public:
    Latin1Locale() : m_previous(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    }
    ~Latin1Locale() { QTextCodec::setCodecForLocale(m_previous); }
    Latin1Locale(const Latin1Locale &) = delete;
    Latin1Locale &operator=(const Latin1Locale &) = delete;

private:
    QTextCodec *m_previous;
};
