// The util thread pool beside CreateThread-per-job and the Windows thread
// pool (CreateThreadpoolWork/SubmitThreadpoolWork), with 1, 4 and 16
// producer threads queuing trivial jobs: jobs per second (from the first
// queue to the last run) and the median time from queuing a job to the start
// of its run. Producers queue as fast as they can for about a quarter of a
// second per figure, so the latency includes the backlog they build up.
// Arguments "<producers> <runner 0|1|2> [repeats]" print one figure alone.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "external/util/threadpool.h"
#include "external/util/win32.h"

namespace {

const double kProduceSeconds = 0.25;
const int kMostJobs = 400000;

double nowSeconds()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / frequency;
}

// Shared by the jobs of one run: queue times, latencies, a done count.
struct Run {
    std::vector<double> queued = std::vector<double>(kMostJobs);
    std::vector<double> latency = std::vector<double>(kMostJobs);
    std::atomic<int> next{0};
    std::atomic<int> done{0};

    // The index of a new job, or -1 when the run is full.
    int take()
    {
        const int i = next.fetch_add(1);
        if (i >= kMostJobs) {
            return -1;
        }
        queued[i] = nowSeconds();
        return i;
    }
    void ran(int i)
    {
        latency[i] = nowSeconds() - queued[i];
        ++done;
    }
};

struct Figures {
    double jobsPerSecond;
    double medianMicros;
};

class TrivialJob : public util::ThreadPool::Job {
public:
    TrivialJob(Run& run, int index) : m_run(run), m_index(index) {}
    void run() override { m_run.ran(m_index); }

private:
    Run& m_run;
    int m_index;
};

struct ThreadArg {
    Run* run;
    int index;
};

DWORD WINAPI threadJob(void* p)
{
    ThreadArg* arg = static_cast<ThreadArg*>(p);
    arg->run->ran(arg->index);
    delete arg;
    return 0;
}

void CALLBACK workJob(PTP_CALLBACK_INSTANCE, void* p, PTP_WORK work)
{
    ThreadArg* arg = static_cast<ThreadArg*>(p);
    arg->run->ran(arg->index);
    delete arg;
    CloseThreadpoolWork(work);
}

// Runs `producers` threads that each call submit(run, index) for new jobs
// until the produce time is over, then waits until every job has run.
template <typename Submit>
Figures measure(int producers, Submit submit)
{
    Run run;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&] {
            while (!go) {
                std::this_thread::yield();
            }
            const double end = nowSeconds() + kProduceSeconds;
            while (nowSeconds() < end) {
                const int i = run.take();
                if (i < 0) {
                    break;
                }
                submit(run, i);
            }
        });
    }
    const double start = nowSeconds();
    go = true;
    for (std::thread& t : threads) {
        t.join();
    }
    const int jobs = std::min(run.next.load(), kMostJobs);
    while (run.done.load() < jobs) {
        Sleep(1);
    }
    const double seconds = nowSeconds() - start;
    std::vector<double> latency(run.latency.begin(), run.latency.begin() + jobs);
    std::nth_element(latency.begin(), latency.begin() + jobs / 2, latency.end());
    return {jobs / seconds, latency[jobs / 2] * 1e6};
}

Figures measureUtilPool(int producers)
{
    util::ThreadPool pool;
    pool.init(2, 64);  // as the HTTP client starts it
    const Figures f = measure(producers, [&](Run& run, int i) { pool.addJob(new TrivialJob(run, i)); });
    pool.stop();
    return f;
}

// Thread creation fails for want of address space when threads are created
// faster than they end; the producer then waits a millisecond and tries
// again, as a host would, and the wait counts towards the job's latency.
std::atomic<int> g_createRetries{0};

Figures measureCreateThread(int producers)
{
    return measure(producers, [](Run& run, int i) {
        ThreadArg* arg = new ThreadArg{&run, i};
        for (int tries = 0;; ++tries) {
            const HANDLE thread =
                CreateThread(nullptr, 64 * 1024, threadJob, arg, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
            if (thread != nullptr) {
                CloseHandle(thread);
                return;
            }
            if (tries == 10000) {  // give the job up rather than hang the benchmark
                delete arg;
                run.ran(i);
                return;
            }
            ++g_createRetries;
            Sleep(1);
        }
    });
}

Figures measureWindowsPool(int producers)
{
    return measure(producers, [](Run& run, int i) {
        ThreadArg* arg = new ThreadArg{&run, i};
        const PTP_WORK work = CreateThreadpoolWork(workJob, arg, nullptr);
        SubmitThreadpoolWork(work);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    // Optional: one producer count, and one runner (0 util, 1 thread, 2 windows), to look at a figure alone.
    if (argc >= 3) {
        const int producers = std::atoi(argv[1]);
        const int runner = std::atoi(argv[2]);
        for (int k = 1; k < (argc >= 4 ? std::atoi(argv[3]) : 1); ++k) {
            const Figures g = runner == 0 ? measureUtilPool(producers)
                              : runner == 1 ? measureCreateThread(producers) : measureWindowsPool(producers);
            std::printf("%d %d %.0f jobs/s %.1f us\n", producers, runner, g.jobsPerSecond, g.medianMicros);
            std::fflush(stdout);
        }
        const Figures f = runner == 0 ? measureUtilPool(producers)
                          : runner == 1 ? measureCreateThread(producers) : measureWindowsPool(producers);
        std::printf("%d %d %.0f jobs/s %.1f us\n", producers, runner, f.jobsPerSecond, f.medianMicros);
        return 0;
    }
    std::printf("%-10s %-22s %14s %16s %12s %14s\n", "producers", "runner", "jobs/s", "median us", "util/this",
                "this/util us");
    const int producerCounts[] = {1, 4, 16};
    for (int producers : producerCounts) {
        const Figures util = measureUtilPool(producers);
        const Figures thread = measureCreateThread(producers);
        const Figures windows = measureWindowsPool(producers);
        const struct {
            const char* name;
            Figures f;
        } rows[] = {{"util::ThreadPool", util}, {"CreateThread per job", thread}, {"Windows thread pool", windows}};
        for (const auto& row : rows) {
            std::printf("%-10d %-22s %14.0f %16.1f %12.2f %14.2f\n", producers, row.name, row.f.jobsPerSecond,
                        row.f.medianMicros, util.jobsPerSecond / row.f.jobsPerSecond,
                        row.f.medianMicros / util.medianMicros);
        }
    }
    std::printf("util/this > 1: the util pool runs more jobs per second; this/util us > 1: its median "
                "queue-to-run time is shorter.\n");
    std::printf("CreateThread retries after a failed creation: %d\n", g_createRetries.load());
    return 0;
}
