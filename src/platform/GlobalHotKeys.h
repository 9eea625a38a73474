#pragma once

// System-wide hot keys on X11: the key is grabbed on the root window with every NumLock and
// CapsLock variant, and key presses are picked out of the native event stream. Where there
// is no X11 connection (Wayland, offscreen) nothing can be grabbed and Register says so.

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

class TGlobalHotKeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum Modifier : quint16 { Shift = 0x1, Control = 0x4, Alt = 0x8, Super = 0x40 };

    explicit TGlobalHotKeys(QObject* parent = nullptr);
    ~TGlobalHotKeys() override;

    // Grabs modifiers + the key of keysym under the given id. False when the combination is
    // taken by another program or there is no X11 display.
    bool Register(int id, quint16 modifiers, quint32 keysym);
    void UnregisterAll();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void HotKey(int id);

private:
    struct Grab {
        int Id;
        quint16 Modifiers;
        quint8 Keycode;
    };
    QList<Grab> m_grabs;
    bool m_filtering = false;
};
