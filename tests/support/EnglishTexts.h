#pragma once
// The English translation as the program loads it, for tests of what a window says
// with it: installs the compiled file from the build's bin folder, and lists every
// text of a widget tree that still has Japanese in it.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QTranslator>
#include <QWidget>

#include <memory>

namespace EnglishTexts {

// The translator, installed; null when the file does not load.
inline std::unique_ptr<QTranslator> Install()
{
    const QString qm = QDir(qEnvironmentVariable("MESHLOOK_BIN_DIR")).filePath(QStringLiteral("Meshlook_en.qm"));
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(qm) || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

inline bool HasJapanese(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF01 && u <= 0xFF5E))
            return true;
    }
    return false;
}

// "objectName: text" of each window title, label, button and group title that is
// still Japanese.
inline QStringList JapaneseLeft(QWidget *root)
{
    QStringList left;
    const auto check = [&left](const QObject *owner, const QString &text) {
        if (HasJapanese(text))
            left << owner->objectName() + QStringLiteral(": ") + text;
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (widget->isWindow())
            check(widget, widget->windowTitle());
        if (auto *label = qobject_cast<QLabel *>(widget))
            check(label, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            check(button, button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            check(group, group->title());
    }
    return left;
}

} // namespace EnglishTexts
