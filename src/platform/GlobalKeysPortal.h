#pragma once

// Global keys through the desktop portal (org.freedesktop.portal.GlobalShortcuts on the
// session bus): where a Wayland compositor lets no client take keys, the desktop binds them
// for the program and tells it of a press. The portal answers later, and may ask the user
// first, so a key refused shows up through Refused, not in Bind's answer.

#include "platform/GlobalKeys.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <functional>

class TPortalGlobalKeys : public IGlobalKeys {
    Q_OBJECT
public:
    explicit TPortalGlobalKeys(QObject* parent = nullptr);
    ~TPortalGlobalKeys() override;

    // Whether the session bus has a portal that offers global shortcuts.
    static bool Available();

    QString Route() const override;
    QList<int> Bind(const QList<TGlobalKey>& keys) override;
    void UnbindAll() override;

    // The trigger the portal is asked for, in the shortcut notation desktops read:
    // "CTRL+LOGO+a".
    static QString Trigger(const TGlobalKey& key);

private slots:
    void ShortcutActivated(const QDBusMessage& message);

private:
    // Calls a portal method that answers through a Request object's Response signal.
    void Ask(const QString& method, QList<QVariant> arguments, QVariantMap options,
             std::function<void(uint, const QVariantMap&)> answered);
    void BindShortcuts();
    void ReportAllRefused();

    QList<TGlobalKey> m_keys;
    QString m_session;
    int m_generation = 0; // answers of a session given up are ignored
    int m_tokens = 0;
};
