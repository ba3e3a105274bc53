#pragma once
// Every way a hand presses Return on a box: the main key and the keypad's Enter, bare,
// under each modifier alone and under all of them at once. A box answers each of them
// as it answers plain Return.

#include <QList>
#include <QString>
#include <Qt>

struct StReturnKey {
    QString name; // as a row names it
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

inline QList<StReturnKey> ReturnKeys()
{
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return {
        {QStringLiteral("Return"), Qt::Key_Return, Qt::NoModifier},
        {QStringLiteral("keypad Enter"), Qt::Key_Enter, Qt::KeypadModifier},
        // Enter as some keyboards send it: without the keypad's flag.
        {QStringLiteral("Enter"), Qt::Key_Enter, Qt::NoModifier},
        {QStringLiteral("Shift+Return"), Qt::Key_Return, Qt::ShiftModifier},
        {QStringLiteral("Ctrl+Return"), Qt::Key_Return, Qt::ControlModifier},
        {QStringLiteral("Alt+Return"), Qt::Key_Return, Qt::AltModifier},
        {QStringLiteral("Meta+Return"), Qt::Key_Return, Qt::MetaModifier},
        {QStringLiteral("Ctrl+Shift+Alt+Meta+Return"), Qt::Key_Return, all},
        {QStringLiteral("Shift+keypad Enter"), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier},
        {QStringLiteral("Ctrl+keypad Enter"), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
        {QStringLiteral("Ctrl+Shift+Alt+Meta+keypad Enter"), Qt::Key_Enter, all | Qt::KeypadModifier},
    };
}

// The key of that name (plain Return for a name not in the list).
inline StReturnKey ReturnKeyNamed(const QString &name)
{
    for (const StReturnKey &key : ReturnKeys()) {
        if (key.name == name)
            return key;
    }
    return ReturnKeys().first();
}
