/*
 * Drives util::BaseThread through a small subclass whose run either returns its code at once or
 * blocks in waitSignal until stop is called. The tests start, suspend, resume and stop it from
 * their own thread and compare the handle and the running state with the atomic results that run
 * leaves behind. Because stop waits for the thread to end, those results are final once it
 * returns, and the object can then be started again.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "external/util/base_thread.h"

namespace {

// Waits for the stop signal when asked to, then returns the given code.
class TestThread : public util::BaseThread {
public:
    explicit TestThread(unsigned int code, bool waitForStop)
        : m_code(code), m_waitForStop(waitForStop) {}
    // Stops the thread while this class's members still exist; run uses them, and they are gone by
    // the time the base destructor executes.
    ~TestThread() { stop(); }

    unsigned int run() override
    {
        ++runs;
        if (m_waitForStop) {
            signalled = waitSignal();
        }
        return m_code;
    }

    std::atomic<int> runs{0};
    std::atomic<bool> signalled{false};

private:
    unsigned int m_code;
    bool m_waitForStop;
};

// Waits for the end first, because the exit code of a live thread reads as STILL_ACTIVE. It must
// be called before stop, which makes the object forget the handle.
DWORD exitCodeAfterEnd(HANDLE thread)
{
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    return code;
}

TEST(BaseThread, StopWithoutAThreadDoesNothing)
{
    TestThread thread(0, false);
    thread.stop();
    thread.stop();
    EXPECT_EQ(INVALID_HANDLE_VALUE, thread.handle());
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(0, thread.runs.load());
}

TEST(BaseThread, StopSignalsWaitsAndForgetsTheThread)
{
    TestThread thread(0, true);
    EXPECT_FALSE(thread.isRunning());
    ASSERT_TRUE(thread.start());
    EXPECT_NE(INVALID_HANDLE_VALUE, thread.handle());
    EXPECT_TRUE(thread.isRunning());
    thread.stop();
    EXPECT_TRUE(thread.signalled.load());
    EXPECT_EQ(1, thread.runs.load());
    EXPECT_EQ(INVALID_HANDLE_VALUE, thread.handle());
    EXPECT_FALSE(thread.isRunning());
    thread.stop();
}

// Whether the thread runs is told from its exit code, so a run that returns 259 looks alive
// although it has ended. Only stop corrects that, by dropping the handle.
TEST(BaseThread, RunResultIsTheExitCodeAndEndsRunningUnlessItIsStillActive)
{
    struct Case { unsigned int code; bool running; const char* why; };
    const Case cases[] = {
        {0, false, "ended thread"},
        {7, false, "ended thread with a code"},
        {STILL_ACTIVE, true, "259 reads as still active"},
    };
    for (const Case& c : cases) {
        TestThread thread(c.code, false);
        ASSERT_TRUE(thread.start());
        EXPECT_EQ(c.code, exitCodeAfterEnd(thread.handle())) << c.why;
        EXPECT_EQ(c.running, thread.isRunning()) << c.why;
        thread.stop();
        EXPECT_FALSE(thread.isRunning()) << c.why;
    }
}

// A suspended thread cannot react to the signal, so stop has to resume it before waiting or it
// would wait forever. Windows counts suspensions: two real ones would need two resumes.
TEST(BaseThread, StopResumesASuspendedThreadOnceAndKeepsTheMark)
{
    TestThread thread(0, true);
    ASSERT_TRUE(thread.start());
    thread.suspend();
    thread.suspend();  // a second suspend is ignored, so one resume suffices
    EXPECT_TRUE(thread.isSuspended());
    thread.stop();
    EXPECT_EQ(1, thread.runs.load());
    EXPECT_TRUE(thread.isSuspended());
}

TEST(BaseThread, ResumeWithoutSuspendClearsTheMarkAndKeepsRunning)
{
    TestThread thread(0, true);
    ASSERT_TRUE(thread.start());
    thread.resume();
    EXPECT_FALSE(thread.isSuspended());
    EXPECT_TRUE(thread.isRunning());
    thread.suspend();
    thread.resume();
    EXPECT_FALSE(thread.isSuspended());
    EXPECT_TRUE(thread.isRunning());
    thread.stop();
}

// Called on the test's own thread with nothing started; if it blocked, the test would hang.
TEST(BaseThread, WaitSignalBeforeStartReturnsAtOnce)
{
    TestThread thread(0, false);
    EXPECT_TRUE(thread.waitSignal());
}

TEST(BaseThread, ThreadProcWithNullCallsNothing)
{
    EXPECT_EQ(0u, util::BaseThread::threadProc(nullptr));
}

TEST(BaseThread, StartWhileHoldingAThreadLeavesItAlone)
{
    TestThread thread(0, true);
    ASSERT_TRUE(thread.start());
    const HANDLE first = thread.handle();
    EXPECT_FALSE(thread.start());
    EXPECT_EQ(first, thread.handle());
    thread.stop();
    EXPECT_EQ(1, thread.runs.load());
}

// A signal left over from the first stop would make waitSignal return at once in the second run.
TEST(BaseThread, RestartAfterStopWaitsForTheNextStop)
{
    TestThread thread(0, true);
    ASSERT_TRUE(thread.start());
    thread.stop();
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.isRunning()) << "the earlier stop signal must not end the new run";
    thread.stop();
    EXPECT_EQ(2, thread.runs.load());
}

}  // namespace
