// Work run in parts at once: every item once, a part that throws carried back to the caller
// as it was thrown once every part that began has ended, and runs started from the parts'
// own threads or from another pool's thread that finish however busy the threads are.

#include "storage/Errors.h"
#include "storage/Parts.h"

#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <new>
#include <numeric>
#include <vector>

namespace {

enum class TFailure { BadAlloc, InOutError };

// Some work that takes a while and cannot be left out by the compiler.
quint64 busyWork(quint64 seed) {
    quint64 x = seed | 1;
    for (int i = 0; i < 200000; ++i)
        x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x;
}

// The sum of 0 .. n - 1, added up in parts.
quint64 sumInParts(size_t n, int parts) {
    std::vector<quint64> sums(size_t(MaxParts), 0);
    RunInParts(n, parts, [&](int part, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            sums[size_t(part)] += i;
    });
    return std::accumulate(sums.begin(), sums.end(), quint64(0));
}

} // namespace

class TestParts : public QObject {
    Q_OBJECT

private slots:
    void everyItemOnce_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("parts");
        QTest::newRow("one part") << 1000 << 1;
        QTest::newRow("two parts") << 1001 << 2;
        QTest::newRow("as many as there may be") << 100003 << MaxParts;
        QTest::newRow("more parts than items") << 3 << 5;
        QTest::newRow("no items") << 0 << 4;
    }
    // The parts cut the range in order, without gaps or overlaps; part 0 is the caller's.
    void everyItemOnce() {
        QFETCH(int, items);
        QFETCH(int, parts);
        std::vector<std::atomic<int>> seen(static_cast<size_t>(items));
        std::vector<std::pair<size_t, size_t>> ranges(size_t(parts), {1, 0});
        Qt::HANDLE partZeroThread = nullptr;
        RunInParts(size_t(items), parts, [&](int part, size_t from, size_t to) {
            ranges[size_t(part)] = {from, to};
            if (part == 0)
                partZeroThread = QThread::currentThreadId();
            for (size_t i = from; i < to; ++i)
                ++seen[i];
        });
        for (int i = 0; i < items; ++i)
            QCOMPARE(seen[size_t(i)].load(), 1);
        size_t next = 0;
        for (const auto& [from, to] : ranges) {
            QCOMPARE(from, next);
            QVERIFY(to >= from);
            next = to;
        }
        QCOMPARE(next, size_t(items));
        QCOMPARE(partZeroThread, QThread::currentThreadId());
    }

    void partThatThrowsReachesCaller_data() {
        QTest::addColumn<int>("thrower");
        QTest::addColumn<int>("failure");
        for (const int thrower : {0, 1, MaxParts - 1}) {
            const QByteArray part = "part " + QByteArray::number(thrower);
            QTest::newRow(part + ", no memory") << thrower << int(TFailure::BadAlloc);
            QTest::newRow(part + ", a file that cannot be read")
                << thrower << int(TFailure::InOutError);
        }
    }
    // The exception comes back as it was thrown, and only once every part that began has
    // ended: nothing runs on after the caller has heard of it. The other parts are busy
    // while it is thrown (part 0's failure waits for nobody: the others wait for it).
    void partThatThrowsReachesCaller() {
        QFETCH(int, thrower);
        QFETCH(int, failure);
        std::atomic<int> began{0};
        std::atomic<int> ended{0};
        std::atomic<bool> thrown{false};
        std::atomic<quint64> sink{0};
        const auto work = [&](int part, size_t, size_t) {
            ++began;
            if (part == thrower) {
                thrown = true;
                ++ended;
                if (TFailure(failure) == TFailure::BadAlloc)
                    throw std::bad_alloc();
                throw EInOutError(QStringLiteral("Cannot read \"notes.Jotwell\": gone"));
            }
            if (thrower == 0)
                while (!thrown)
                    QThread::yieldCurrentThread();
            sink += busyWork(quint64(part));
            ++ended;
        };
        bool caught = false;
        try {
            RunInParts(size_t(MaxParts) * 1000, MaxParts, work);
        } catch (const std::bad_alloc&) {
            caught = TFailure(failure) == TFailure::BadAlloc;
        } catch (const EInOutError& e) {
            caught = TFailure(failure) == TFailure::InOutError &&
                     e.Message() == QStringLiteral("Cannot read \"notes.Jotwell\": gone");
        }
        QVERIFY(caught);
        QVERIFY(thrown);
        QCOMPARE(ended.load(), began.load());
        // The work goes on as before: the threads are there for the next run.
        QCOMPARE(sumInParts(100000, MaxParts), quint64(100000) * 99999 / 2);
    }

    // Runs started inside the parts (every part's thread busy with its own run) and from the
    // one thread of another pool (as the copy queue's) take the parts no thread is free for
    // themselves, and a failure deep inside reaches the first caller.
    void runsInsideRunsFinish() {
        std::vector<quint64> sums(size_t(MaxParts), 0);
        RunInParts(size_t(MaxParts), MaxParts, [&](int part, size_t, size_t) {
            sums[size_t(part)] = sumInParts(50000, MaxParts);
        });
        for (const quint64 sum : sums)
            QCOMPARE(sum, quint64(50000) * 49999 / 2);

        QThreadPool queue;
        queue.setMaxThreadCount(1);
        std::atomic<quint64> queued{0};
        for (int i = 0; i < 4; ++i)
            queue.start([&] {
                RunInParts(size_t(MaxParts), MaxParts,
                           [&](int, size_t, size_t) { queued += sumInParts(20000, MaxParts); });
            });
        QCOMPARE(sumInParts(100000, MaxParts), quint64(100000) * 99999 / 2);
        queue.waitForDone();
        QCOMPARE(queued.load(), quint64(4) * MaxParts * (quint64(20000) * 19999 / 2));

        bool caught = false;
        try {
            RunInParts(size_t(MaxParts), MaxParts, [](int outer, size_t, size_t) {
                RunInParts(size_t(MaxParts), MaxParts, [outer](int inner, size_t, size_t) {
                    if (outer == 2 && inner == 3)
                        throw EInOutError(QStringLiteral("deep inside"));
                });
            });
        } catch (const EInOutError& e) {
            caught = e.Message() == QStringLiteral("deep inside");
        }
        QVERIFY(caught);
    }
};

QTEST_GUILESS_MAIN(TestParts)
#include "tst_parts.moc"
