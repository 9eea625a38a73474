#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>

#include <memory>

// The offscreen platform plugin warns about window operations it does not implement.
// Those warnings say nothing about Jotwell, so widget tests drop exactly these and pass
// every other message on to Qt Test, which fails the test on it unless it was expected.
// Call from initTestCase(), after Qt Test has installed its own message handler.
inline QtMessageHandler& PreviousTestMessageHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void SilencePlatformNoise() {
    PreviousTestMessageHandler() = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            static const char* const noise[] = {
                "This plugin does not support propagateSizeHints()",
                "This plugin does not support raise()",
                "This plugin does not support grabbing the keyboard",
                "This plugin does not support setParent!",
            };
            for (const char* text : noise)
                if (message == QLatin1StringView(text))
                    return;
            PreviousTestMessageHandler()(type, context, message);
        });
}

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// HOME and the XDG folders in a new temporary folder, for one test.
inline std::unique_ptr<QTemporaryDir> UseFreshHome() {
    auto home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(home->filePath(QStringLiteral("data"))));
    // Every per-user folder: the autostart entry lives in the configuration folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home->filePath(QStringLiteral("cache"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home->filePath(QStringLiteral("state"))));
    qputenv("HOME", QFile::encodeName(home->path()));
    return home;
}
