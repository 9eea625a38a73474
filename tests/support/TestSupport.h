#pragma once

#include <QString>
#include <QtGlobal>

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
