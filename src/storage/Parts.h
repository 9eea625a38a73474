#pragma once

// Work on a long range split into parts, one a core: f(part, from, to) for each part, the
// first on the calling thread and the others on threads of their own, all done on return.
// A range too short to be worth a thread is one part. f must only read what the parts
// share, and keep what it makes by part.

#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

constexpr int MaxParts = 8;

// How many parts RunInParts makes of n items, each at least minPerPart long.
inline int PartsFor(size_t n, size_t minPerPart) {
    const size_t cores = size_t(std::clamp(QThread::idealThreadCount(), 1, MaxParts));
    return int(std::clamp<size_t>(n / std::max<size_t>(minPerPart, 1), 1, cores));
}

template <typename F> void RunInParts(size_t n, int parts, F&& f) {
    const auto start = [&](int part) {
        return n * size_t(part) / size_t(parts);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(parts - 1));
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back(
            [&f, part, from = start(part), to = start(part + 1)] { f(part, from, to); });
    f(0, start(0), start(1));
    for (std::thread& helper : helpers)
        helper.join();
}
