// The figure every throughput bench prints: the best rate of a few runs.
#ifndef ZEMBO_BENCH_BEST_RATE_H
#define ZEMBO_BENCH_BEST_RATE_H

#include "external/util/win32.h"

#include <functional>

namespace bench {

// Seconds of the performance counter.
inline double seconds()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The best rate of `runs` runs of `work` over `bytes`, in MB/s (10^6 bytes
// per second); negative when a run reports failure.
inline double bestRate(double bytes, int runs, const std::function<bool()>& work)
{
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const double start = seconds();
        if (!work()) {
            return -1;
        }
        const double rate = bytes / (seconds() - start) / 1e6;
        if (rate > best) {
            best = rate;
        }
    }
    return best;
}

}  // namespace bench

#endif  // ZEMBO_BENCH_BEST_RATE_H
