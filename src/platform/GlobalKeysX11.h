#pragma once

// Global keys on X11: the key is grabbed on the root window at every key code that makes its
// symbol, each with the CapsLock and NumLock variants, and key presses are picked out of the
// native event stream. A change of the keyboard map (another layout, xmodmap) moves keys to
// other codes and NumLock to another modifier: the keys are grabbed again as the new map
// says. Where there is no X11 connection (Wayland, offscreen) nothing can be grabbed and
// Bind says so.

#include "platform/GlobalKeys.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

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
    bool grab(xcb_connection_t* c, const TGlobalKey& key);
    void ungrabAll(xcb_connection_t* c);
    // Reads the key map and the modifier that holds NumLock, unless read already.
    bool readKeyboard(xcb_connection_t* c);
    void keyboardChanged();
    void freeSymbols();

    struct Grab {
        int Id;
        quint16 Modifiers;
        xcb_keycode_t Keycode;
        quint16 NumLock; // the NumLock mask the grab was made with
    };
    QList<TGlobalKey> m_keys; // the keys taken, grabbed again after a change of the map
    QList<Grab> m_grabs;
    xcb_key_symbols_t* m_symbols = nullptr;
    quint16 m_numLock = 0; // the modifier that NumLock sets; 0 where no key has it
    bool m_filtering = false;
    bool m_regrabQueued = false;
};
