/*
 * Tests the hand-over between a running instance and later starts, and the translation of key
 * sequences into global hot keys. A primary instance lives in the test's own thread and answers
 * through its event loop, while later starts run in a second thread or against a separate peer
 * process. They all meet because they use the same id and the same runtime directory, which is set
 * before the first test. Each primary is a local object of its test, so the next test can become
 * primary under that id again.
 */
#include "platform/GlobalKeys.h"
#include "platform/GlobalKeysPortal.h"

#include "platform/SingleInstance.h"
#include <QKeySequence>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A later start runs in another thread, as it would in another process: it blocks until
// the running instance has answered.
TUniqueInstance::TRole startElsewhere(const QStringList& arguments) {
    TUniqueInstance::TRole role = TUniqueInstance::TRole::Failed;
    // Capturing by reference works because the function does not return before the thread has
    // ended.
    QThread* thread = QThread::create([&] {
        TUniqueInstance later(QStringLiteral("13052023"));
        role = later.Start(arguments);
    });
    thread->start();
    // The primary belongs to the calling thread and needs its events processed to answer. A wait
    // without a time limit would block both sides, so the wait is cut into 10 ms slices with event
    // processing between them.
    while (!thread->wait(10))
        QCoreApplication::processEvents();
    delete thread;
    return role;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

private slots:
    void initTestCase() {
        // The XDG runtime directory is by definition open to its owner alone, hence mode 0700.
        QVERIFY(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700) == 0);
        // Set before any instance exists, since the socket path is derived from it; the peer
        // process started later inherits it too and so finds the same place.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void frames() {
        const QStringList args{QStringLiteral("/home/u/a b.Jotwell"), QStringLiteral("--add-note"),
                               QStringLiteral("straße")};
        const QByteArray frame = TUniqueInstance::EncodeFrame(args);
        QStringList out;
        bool bad = false;
        for (int cut = 0; cut < frame.size(); ++cut) { // any prefix is incomplete, not bad
            // DecodeFrame removes what it has consumed from the buffer it is given, so each
            // attempt works on a copy.
            QByteArray part = frame.left(cut);
            QVERIFY(!TUniqueInstance::DecodeFrame(part, out, bad));
            QVERIFY(!bad);
        }
        // Two frames may arrive in one read: decoding takes the first and must leave exactly the
        // second for the next call.
        QByteArray two = frame + frame;
        QVERIFY(TUniqueInstance::DecodeFrame(two, out, bad));
        QCOMPARE(out, args);
        QCOMPARE(two, frame);

        QByteArray wrongMagic = frame;
        wrongMagic[0] = 'X';
        QVERIFY(!TUniqueInstance::DecodeFrame(wrongMagic, out, bad));
        QVERIFY(bad);
        QByteArray huge = frame;
        huge[6] = char(0x7F); // a payload length far over the limit
        // An oversized length has to count as bad, not as incomplete, or a reader would go on
        // waiting for the rest.
        QVERIFY(!TUniqueInstance::DecodeFrame(huge, out, bad));
        QVERIFY(bad);
    }

    void secondStartHandsOver() {
        TUniqueInstance first(QStringLiteral("13052023"));
        QCOMPARE(first.Start({}), TUniqueInstance::TRole::Primary);
        QVERIFY(first.SocketPath().startsWith(m_runtime.path() + QLatin1Char('/')));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(first.SocketPath()).constData(), &st), 0);
        // The mask keeps the group and other bits: 0600 gives 0, while 0644 would give 044 and
        // fail.
        QCOMPARE(st.st_mode & 0077, mode_t(0)); // the user's only

        QSignalSpy received(&first, &TUniqueInstance::OtherInstance);
        const QStringList args{QStringLiteral("/tmp/x.Jotwell"), QStringLiteral("--add-note")};
        QCOMPARE(startElsewhere(args), TUniqueInstance::TRole::Secondary);
        // The later start may return before the signal has been emitted here, so the count is
        // polled.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toStringList(), args);
        // A start without arguments is still announced, with an empty list, so the count rises to
        // 2.
        QCOMPARE(startElsewhere({}), TUniqueInstance::TRole::Secondary);
        QTRY_COMPARE(received.size(), 2);
    }

    // A socket left behind by a crashed instance answers nobody: the next start serves.
    void staleSocketIsReplaced() {
        // Never started, it serves only to tell the path the instances will use.
        TUniqueInstance probe(QStringLiteral("13052023"));
        const QByteArray path = QFile::encodeName(probe.SocketPath());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure was zeroed, so the path ends in a null although none is copied; it must be
        // shorter than sun_path.
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // Binding creates the socket file, and closing the descriptor does not remove it.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd); // bound, never listening: what a killed process leaves
        QVERIFY(QFile::exists(probe.SocketPath()));

        TUniqueInstance next(QStringLiteral("13052023"));
        QCOMPARE(next.Start({}), TUniqueInstance::TRole::Primary);
        QSignalSpy received(&next, &TUniqueInstance::OtherInstance);
        // Being primary is not enough: a hand-over shows that the replaced socket really answers.
        QCOMPARE(startElsewhere({QStringLiteral("a")}), TUniqueInstance::TRole::Secondary);
        QTRY_COMPARE(received.size(), 1);
    }

    // Garbage on the socket is dropped without delivering anything.
    void badFramesAreRefused() {
        TUniqueInstance first(QStringLiteral("13052023"));
        QCOMPARE(first.Start({}), TUniqueInstance::TRole::Primary);
        QSignalSpy received(&first, &TUniqueInstance::OtherInstance);
        QLocalSocket socket;
        socket.connectToServer(first.SocketPath());
        QVERIFY(socket.waitForConnected(1000));
        // 64 bytes of Z fail at the magic, so the frame is refused at once rather than awaited.
        socket.write(QByteArray(64, 'Z'));
        socket.flush();
        // Waiting for the disconnect also proves that the bytes were handled; only then does a
        // count of 0 mean anything.
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);
    }

    // A running instance that does not answer (stopped, as a busy or hung one would be) is
    // never taken over: the later start says so and does not serve. Once that process is
    // gone, its lock is stale and the next start serves.
    void stoppedInstanceIsNotTakenOver() {
        QProcess peer;
        peer.start(QStringLiteral(JOTWELL_PEER), {});
        QVERIFY(peer.waitForStarted());
        // The peer prints its line after it has become primary. Stopping it earlier could catch it
        // before it serves, and the later start would then find nobody.
        QVERIFY2(peer.waitForReadyRead(5000), peer.readAllStandardError().constData());
        QVERIFY(peer.readLine().startsWith("primary"));
        // A stopped process keeps its socket and lock but runs no code, so connections go
        // unanswered.
        QCOMPARE(::kill(pid_t(peer.processId()), SIGSTOP), 0);

        TUniqueInstance later(QStringLiteral("13052023"));
        QCOMPARE(later.Start({QStringLiteral("--add-note")}, 1500), TUniqueInstance::TRole::Busy);
        QVERIFY2(later.ErrorString().contains(QString::number(peer.processId())),
                 qPrintable(later.ErrorString()));
        QVERIFY(QFile::exists(later.SocketPath())); // the live instance's socket stays

        // SIGKILL ends even a stopped process and leaves it no chance to clean up, so the lock and
        // socket stay behind.
        QCOMPARE(::kill(pid_t(peer.processId()), SIGKILL), 0);
        // Waiting also reaps the child; until then its process id would still exist as a zombie.
        QVERIFY(peer.waitForFinished());
        TUniqueInstance next(QStringLiteral("13052023"));
        QCOMPARE(next.Start({}), TUniqueInstance::TRole::Primary);
    }

    // Key-sequence texts of the settings as the keys the X11 route grabs, and as the trigger
    // the desktop portal is asked for.
    void hotKeyTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("takes");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("default") << "Ctrl+Meta+A" << true
                                 << int(IGlobalKeys::Control | IGlobalKeys::Super) << uint('a')
                                 << "CTRL+LOGO+a";
        // Shift is carried by the modifiers alone: the keysym stays the lower-case a, and so does
        // the letter in the trigger.
        QTest::newRow("shifted") << "Ctrl+Shift+Meta+A" << true
                                 << int(IGlobalKeys::Control | IGlobalKeys::Shift |
                                        IGlobalKeys::Super)
                                 << uint('a') << "CTRL+SHIFT+LOGO+a";
        QTest::newRow("digit, Alt")
            << "Alt+7" << true << int(IGlobalKeys::Alt) << uint('7') << "ALT+7";
        // Keys without a character use their X11 keysyms: 0xFFC2 is F5 and 0xFFFF is Delete.
        QTest::newRow("function key")
            << "Ctrl+F5" << true << int(IGlobalKeys::Control) << uint(0xFFC2) << "CTRL+F5";
        QTest::newRow("named key")
            << "Shift+Del" << true << int(IGlobalKeys::Shift) << uint(0xFFFF) << "SHIFT+Delete";
        QTest::newRow("empty") << "" << false << 0 << 0u << "";
        // For a refused text the remaining columns are only fillers, as the test compares them
        // just when takes is true.
        QTest::newRow("no place for it") << "Ctrl+\u00C4" << false << 0 << 0u << "";
    }
    void hotKeyTexts() {
        QFETCH(QString, text);
        QFETCH(bool, takes);
        QFETCH(int, modifiers);
        QFETCH(uint, keysym);
        TGlobalKey key{};
        // The 7 is an arbitrary id that must come back in the key. PortableText reads the same
        // modifier names in every locale.
        QCOMPARE(ToGlobalKey(QKeySequence(text, QKeySequence::PortableText), 7, key), takes);
        if (takes) {
            QCOMPARE(key.Id, 7);
            QCOMPARE(int(key.Modifiers), modifiers);
            QCOMPARE(uint(key.Keysym), keysym);
            QTEST(TPortalGlobalKeys::Trigger(key), "trigger");
        }
        // Qt's name for the modifier is Meta, while the text shown to the user says Super.
        QCOMPARE(ShownKeys(QKeySequence(QStringLiteral("Ctrl+Meta+A"))),
                 QStringLiteral("Ctrl+Super+A"));
    }

    void noHotKeysWithoutX11() {
        QObject owner;
        IGlobalKeys* keys = MakeGlobalKeys(&owner);
        // Bind returns the ids it could not bind; with no route to the desktop, that is both of
        // them.
        QCOMPARE(keys->Bind({{1, IGlobalKeys::Control | IGlobalKeys::Super, 'a', QString()},
                             {2, IGlobalKeys::Control | IGlobalKeys::Shift | IGlobalKeys::Super,
                              'a', QString()}}),
                 QList<int>({1, 2}));
        QCOMPARE(keys->Route(), QStringLiteral("none"));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
