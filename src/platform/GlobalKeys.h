#pragma once

// System-wide hot keys, whichever way this desktop offers them. The shell asks for its keys
// by id and hears of a press through Activated; how a key is taken (an X11 grab today) is
// the route's business.

#include <QList>
#include <QObject>
#include <QString>

struct TGlobalKey {
    int Id;
    quint16 Modifiers;   // IGlobalKeys::Modifier bits
    quint32 Keysym;      // the X11 keysym of the key, e.g. 'a'
    QString Description; // what the key does, where the desktop lists the keys it binds
};

class IGlobalKeys : public QObject {
    Q_OBJECT
public:
    enum Modifier : quint16 { Shift = 0x1, Control = 0x4, Alt = 0x8, Super = 0x40 };

    using QObject::QObject;

    // What the settings dialog shows as the way keys are taken, e.g. "X11 key grab".
    virtual QString Route() const = 0;
    // Takes each key; the ids of those that could not be taken (held by another program, or
    // no way to take keys on this desktop) come back.
    virtual QList<int> Bind(const QList<TGlobalKey>& keys) = 0;
    virtual void UnbindAll() = 0;

signals:
    void Activated(int id);
    // Keys that a route binding them later could not take after all.
    void Refused(const QList<int>& ids);
};

// The route this session offers, owned by parent: the X11 grab on an X11 desktop, the desktop
// portal where a Wayland session offers one (XWayland's grab hears keys only while an X11
// window has the focus), else the grab, which says what it cannot take.
IGlobalKeys* MakeGlobalKeys(QObject* parent);

class QKeySequence;
// The first key combination of keys as a global key under id: letters, digits, F1-F35 and
// the named keys of a keyboard's middle block, with Ctrl, Shift, Alt and Meta (Super). False
// for an empty sequence or a key without such a place.
bool ToGlobalKey(const QKeySequence& keys, int id, TGlobalKey& key);
// The keys as a user reads them: "Ctrl+Super+A".
QString ShownKeys(const QKeySequence& keys);
