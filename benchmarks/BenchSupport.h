#pragma once

// Small helpers shared by the benchmark programs: wall-clock timing of the best of a few
// runs, and the process's peak resident memory.

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

// The fastest of `runs` runs of f, in milliseconds.
template <typename F> double BestOf(int runs, F&& f) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The same with setup() run before each run, outside the timing.
template <typename S, typename F> double BestOfAfter(int runs, S&& setup, F&& f) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        f();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

inline long PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// The peak resident memory since the last ResetPeakResident (VmHWM), in bytes.
inline long PeakResidentSinceReset() {
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb * 1024L;
}

// Starts a new peak: what ran before (a floor's buffers) no longer counts.
inline bool ResetPeakResident() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool done = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && done;
}

// The resident memory now (not the peak), in bytes.
inline long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

inline void PrintFigure(const char* name, double ms) {
    std::printf("%-34s %10.1f ms\n", name, ms);
}

inline void PrintRatio(const char* name, double value) {
    std::printf("ratio %s %.3f\n", name, value);
}

// Widget benchmarks run offscreen, with HOME and XDG_DATA_HOME in the given scratch folder so
// that they never touch the real user's files. Call before the application object exists.
inline void UseScratchSession(const QTemporaryDir& home) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("HOME", QFile::encodeName(home.path()));
}
