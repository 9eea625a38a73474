#pragma once

// Global keys on X11: the key is grabbed on the root window with every NumLock and CapsLock
// variant, and key presses are picked out of the native event stream. Where there is no X11
// connection (Wayland, offscreen) nothing can be grabbed and Bind says so.

#include "platform/GlobalKeys.h"

#include <QAbstractNativeEventFilter>

class TX11GlobalKeys : public IGlobalKeys, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TX11GlobalKeys(QObject* parent = nullptr);
    ~TX11GlobalKeys() override;

    QString Route() const override;
    QList<int> Bind(const QList<TGlobalKey>& keys) override;
    void UnbindAll() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool grab(const TGlobalKey& key);

    struct Grab {
        int Id;
        quint16 Modifiers;
        quint8 Keycode;
    };
    QList<Grab> m_grabs;
    bool m_filtering = false;
};
