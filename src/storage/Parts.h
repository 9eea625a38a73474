#pragma once

// Work on a long range split into parts, one a core: f(part, from, to) for each part, all
// done on return. The first part runs on the calling thread, the others on the threads of a
// pool kept for this work. A part that no pool thread has taken by the time the caller is
// through with its own runs on the caller as well, so work started on a pool thread (or
// while every pool thread is busy, or where no thread could start) never waits for a thread
// that will not come. A range too short to be worth a thread is one part. f must only read
// what the parts share, keep what it makes by part, and never wait for another part.
//
// A part that throws ends the work: the parts not yet begun are left out, every part that
// began is waited for, and the first exception thrown reaches the caller as it was thrown.

#include <QThread>

#include <algorithm>
#include <functional>

constexpr int MaxParts = 8;

// How many parts RunInParts makes of n items, each at least minPerPart long.
inline int PartsFor(size_t n, size_t minPerPart) {
    const size_t cores = size_t(std::clamp(QThread::idealThreadCount(), 1, MaxParts));
    return int(std::clamp<size_t>(n / std::max<size_t>(minPerPart, 1), 1, cores));
}

// run(part) for each part from 0 to parts - 1, as described above.
void RunJoinedParts(int parts, const std::function<void(int)>& run);

template <typename F> void RunInParts(size_t n, int parts, F&& f) {
    if (parts <= 1) {
        f(0, size_t(0), n);
        return;
    }
    RunJoinedParts(parts, [&f, n, parts](int part) {
        f(part, n * size_t(part) / size_t(parts), n * size_t(part + 1) / size_t(parts));
    });
}

// Work nobody waits for (a file closed apart): on a pool thread when one is free, else at
// once on the calling thread. work must not throw.
void RunApart(std::function<void()> work);
