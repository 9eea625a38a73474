// A set of section names, built once and then asked from many threads at once: asking
// changes nothing, so every thread gets every answer right.

#include "storage/NameSet.h"

#include <QTest>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

QByteArray noteId(int i, bool upper) {
    const QByteArray hex = QByteArray::number(quint64(i) * 2654435761u, 16).rightJustified(12, '0');
    const QByteArray id = "{0c1d2e3f-" + hex + "-ab}";
    return upper ? id.toUpper() : id;
}

} // namespace

class TestNameSet : public QObject {
    Q_OBJECT

private slots:
    // Names added in two rounds, each built, are found by threads that start together on
    // the built set, in either letter case; ids never added are not.
    void askedFromManyThreadsAtOnce() {
        constexpr int count = 40000;
        constexpr int threads = 8;
        TNameSet set;
        for (int i = 0; i < count / 2; ++i)
            set.Add(noteId(i, false));
        set.Build();
        for (int i = count / 2; i < count; ++i)
            set.Add(noteId(i, false));
        set.Build();
        const TNameSet& names = set;
        std::latch start(threads);
        std::atomic<int> wrong = 0;
        std::vector<std::thread> askers;
        for (int t = 0; t < threads; ++t)
            askers.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int i = 0; i < count; ++i) {
                    const int n = (i + t * 997) % count;
                    if (!names.Contains(noteId(n, (n + t) % 2 == 0)))
                        ++wrong;
                    if (names.Contains(noteId(count + n, false)))
                        ++wrong;
                }
            });
        for (std::thread& asker : askers)
            asker.join();
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_APPLESS_MAIN(TestNameSet)
#include "tst_nameset.moc"
