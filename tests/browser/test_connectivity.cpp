// ZH_COMMON connectivity checks through the DLL. The active check probes the
// build's loopback probe URL; run_with_probe_server.py runs this program
// while its server listens there and again after it has stopped, telling it
// which through ZEMBO_PROBE_SERVER ("running" or "stopped").
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ZemboUtilityLib.h"

namespace {

TEST(Connectivity, ActiveCheckAnswersWhetherTheProbeServerListens)
{
    const char* state = std::getenv("ZEMBO_PROBE_SERVER");
    ASSERT_NE(nullptr, state) << "run through run_with_probe_server.py";
    EXPECT_EQ(std::string(state) == "running", ZH_COMMON::IsNetworkConnectWithConnection())
        << "probe server " << state;
}

TEST(Connectivity, StateCheckReportsThePrefixsLanConnection)
{
    // Wine records every machine as connected through a LAN.
    EXPECT_TRUE(ZH_COMMON::IsNetworkConnectWithState());
}

}  // namespace
