/*
 * Translates Qt key sequences into the form the hot key routes take, writes them out for the user,
 * and picks the route for the session. Only the first combination of a sequence is used, both for
 * the key and for its shown text.
 */
#include "platform/GlobalKeys.h"

#include "platform/GlobalKeysPortal.h"
#include "platform/GlobalKeysX11.h"

#include <QGuiApplication>

#include <QHash>
#include <QKeySequence>

// The keys as every route names them: modifier bits and an X11 keysym.
bool ToGlobalKey(const QKeySequence& keys, int id, TGlobalKey& key) {
    if (keys.isEmpty())
        return false;
    const QKeyCombination combination = keys[0];
    const int k = combination.key();
    // Zero stands for a key with no match and leads to false below, with key left unchanged.
    // Letters map to lower case, so Key_C gives 'a' + 2 = 'c', and F5 gives 0xFFBE + 4 = 0xFFC2.
    quint32 keysym = 0;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        keysym = quint32('a' + (k - Qt::Key_A));
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        keysym = quint32(k);
    else if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
        keysym = 0xFFBE + quint32(k - Qt::Key_F1);
    else {
        static const QHash<int, quint32> named = {
            {Qt::Key_Space, 0x20},      {Qt::Key_Insert, 0xFF63}, {Qt::Key_Delete, 0xFFFF},
            {Qt::Key_Home, 0xFF50},     {Qt::Key_End, 0xFF57},    {Qt::Key_PageUp, 0xFF55},
            {Qt::Key_PageDown, 0xFF56}, {Qt::Key_Print, 0xFF61},  {Qt::Key_Pause, 0xFF13}};
        keysym = named.value(k, 0);
    }
    if (keysym == 0)
        return false;
    const Qt::KeyboardModifiers m = combination.keyboardModifiers();
    quint16 modifiers = 0;
    if (m & Qt::ShiftModifier)
        modifiers |= IGlobalKeys::Shift;
    if (m & Qt::ControlModifier)
        modifiers |= IGlobalKeys::Control;
    if (m & Qt::AltModifier)
        modifiers |= IGlobalKeys::Alt;
    if (m & Qt::MetaModifier)
        modifiers |= IGlobalKeys::Super;
    // The description is left empty here; a caller that wants one fills it in afterwards.
    key = {id, modifiers, keysym, QString()};
    return true;
}

QString ShownKeys(const QKeySequence& keys) {
    if (keys.isEmpty())
        return QString();
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers m = combination.keyboardModifiers();
    QString shown;
    if (m & Qt::ControlModifier)
        shown += QStringLiteral("Ctrl+");
    if (m & Qt::ShiftModifier)
        shown += QStringLiteral("Shift+");
    if (m & Qt::AltModifier)
        shown += QStringLiteral("Alt+");
    if (m & Qt::MetaModifier)
        shown += QStringLiteral("Super+");
    // The modifiers are written by hand because Qt's portable text would say "Meta" where users
    // read "Super".
    return shown + QKeySequence(combination.key()).toString(QKeySequence::PortableText);
}

IGlobalKeys* MakeGlobalKeys(QObject* parent) {
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    // The platform name alone is not enough: under XWayland it is "xcb" as well, so the session's
    // own variables are checked.
    const bool waylandSession =
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    if (x11 && !waylandSession)
        return new TX11GlobalKeys(parent);
    if (TPortalGlobalKeys::Available())
        return new TPortalGlobalKeys(parent);
    // Also reached on platforms with neither X11 nor a portal, so the caller gets an object in
    // every case.
    return new TX11GlobalKeys(parent);
}
