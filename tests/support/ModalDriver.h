#pragma once

// Answers the modal dialogs a test's code opens: each expected dialog is found by class and
// objectName once it is the active modal widget, and its answer runs on it (type into a named
// edit, tick a named box, press a named button, close it with the close box). Answers are
// taken in the order they were given, so nested dialogs work. A dialog that does not come in
// time is a failure that names the modal widgets there were; the driver then closes whatever
// modal widget is up so the test does not hang.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <QElapsedTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

class ModalDriver {
public:
    using Action = std::function<void(QWidget*)>;

    ModalDriver() = default;
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;
    ~ModalDriver() { *m_alive = false; }

    // Expect the next modal widget to be of this class (and objectName, when not empty).
    void Answer(const char* className, const QString& objectName, Action action,
                int timeoutMs = 5000) {
        m_expected.push_back({className, objectName, std::move(action), timeoutMs, {}});
        if (!m_polling)
            Poll();
    }

    // From now on any modal widget that comes up without an answer waiting for it is a
    // failure; it is closed so the test goes on.
    void Forbid() {
        m_forbid = true;
        if (!m_polling)
            Schedule();
    }

    // True when every answer was given; waits for outstanding ones first.
    bool Finish(int timeoutMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!m_expected.empty() && timer.elapsed() < timeoutMs)
            QTest::qWait(10);
        if (!m_expected.empty())
            Fail(QStringLiteral("never answered"));
        return m_failure.isEmpty();
    }
    const QString& Failure() const { return m_failure; }

    // --- things an answer does -------------------------------------------------------------
    template <typename T = QWidget> static T* Find(QWidget* dialog, const char* name) {
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qWarning("no %s named %s in %s", T::staticMetaObject.className(), name,
                     dialog->metaObject()->className());
        return w;
    }
    static void Type(QWidget* dialog, const char* name, const QString& text) {
        if (auto* w = Find(dialog, name)) {
            w->setFocus();
            QTest::keyClicks(w, text);
        }
    }
    static void Key(QWidget* dialog, const char* name, Qt::Key key) {
        if (auto* w = Find(dialog, name)) {
            w->setFocus();
            QTest::keyClick(w, key);
        }
    }
    static void Click(QWidget* dialog, const char* name) {
        if (auto* w = Find(dialog, name))
            QTest::mouseClick(w, Qt::LeftButton);
    }
    static void Tick(QWidget* dialog, const char* name, bool on = true) {
        if (auto* box = Find<QCheckBox>(dialog, name))
            if (box->isChecked() != on)
                QTest::mouseClick(box, Qt::LeftButton);
    }
    // Shortcuts go to the active window; after a nested dialog closes, activation comes back
    // asynchronously.
    static bool Activate(QWidget* window) {
        window->activateWindow();
        return QTest::qWaitFor([window] { return window->isActiveWindow(); }, 2000);
    }
    // What the window manager's close box does.
    static void CloseBox(QWidget* dialog) { dialog->close(); }
    // The dialog's button box button with this text (mnemonic ampersands ignored).
    static void ClickButton(QWidget* dialog, const QString& text);

private:
    struct Expectation {
        const char* ClassName;
        QString ObjectName;
        Action Act;
        int TimeoutMs;
        QElapsedTimer Waited;
    };

    static QString ModalWidgets() {
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal())
                names << QStringLiteral("%1 \"%2\"")
                             .arg(QString::fromLatin1(w->metaObject()->className()),
                                  w->objectName());
        return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
    }

    void Fail(const QString& what) {
        const Expectation& e = m_expected.front();
        const QString message =
            QStringLiteral("expected modal %1 \"%2\" %3; modal widgets: %4")
                .arg(QString::fromLatin1(e.ClassName), e.ObjectName, what, ModalWidgets());
        if (m_failure.isEmpty())
            m_failure = message;
        m_expected.clear();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        // Whatever else comes up now has no answer: close it too, so the test ends.
        m_forbid = true;
    }

    void Poll() {
        if (m_expected.empty()) {
            m_polling = m_forbid;
            if (!m_forbid)
                return;
            // A dialog whose answer is still running (or closing it) is no stranger.
            QWidget* modal = QApplication::activeModalWidget();
            const bool answered =
                std::any_of(m_answered.begin(), m_answered.end(),
                            [modal](const QPointer<QWidget>& w) { return w == modal; });
            if (modal && modal->isVisible() && !answered) {
                if (m_failure.isEmpty())
                    m_failure = QStringLiteral("unexpected modal %1 \"%2\"")
                                    .arg(QString::fromLatin1(modal->metaObject()->className()),
                                         modal->objectName());
                modal->close();
            }
            Schedule();
            return;
        }
        Expectation& e = m_expected.front();
        if (!e.Waited.isValid())
            e.Waited.start();
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog gets one answer: while that answer runs (and waits), the dialog is still
        // the active modal widget, but the next answer is for the next dialog.
        const bool answered =
            std::any_of(m_answered.begin(), m_answered.end(),
                        [modal](const QPointer<QWidget>& w) { return w == modal; });
        if (modal && !answered && modal->inherits(e.ClassName) &&
            (e.ObjectName.isEmpty() || modal->objectName() == e.ObjectName) && modal->isVisible()) {
            Action act = std::move(e.Act);
            m_expected.pop_front();
            m_answered.append(modal);
            Schedule(); // keep answering while this answer runs a nested dialog
            act(modal);
            return;
        }
        if (e.Waited.elapsed() > e.TimeoutMs) {
            Fail(QStringLiteral("did not come"));
            Schedule();
            return;
        }
        Schedule();
    }

    void Schedule() {
        m_polling = true;
        QTimer::singleShot(10, [this, alive = m_alive] {
            if (*alive)
                Poll();
        });
    }

    std::deque<Expectation> m_expected;
    QList<QPointer<QWidget>> m_answered;
    QString m_failure;
    bool m_polling = false;
    bool m_forbid = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

#include <QAbstractButton>
#include <QDialogButtonBox>

inline void ModalDriver::ClickButton(QWidget* dialog, const QString& text) {
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        QString caption = b->text();
        caption.remove(QLatin1Char('&'));
        if (caption == text && b->isVisible()) {
            // Some dialogs enable a button on a timer; one that never is would leave the
            // dialog open for good, so it is closed and the test fails on the warning.
            if (!QTest::qWaitFor([b] { return b->isEnabled(); }, 3000)) {
                qWarning("button \"%s\" in %s stays disabled", qPrintable(text),
                         dialog->metaObject()->className());
                dialog->close();
                return;
            }
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    QStringList seen;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        seen << QStringLiteral("%1%2").arg(b->text(), b->isVisible() ? QString()
                                                                     : QStringLiteral(" (hidden)"));
    qWarning("no button \"%s\" in %s; buttons: %s", qPrintable(text),
             dialog->metaObject()->className(), qPrintable(seen.join(QStringLiteral(", "))));
}
