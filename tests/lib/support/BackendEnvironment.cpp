// Runs a library test over the backend named by MERAKO_TEST_BACKEND: unset or "sim" leaves
// MERAKO_DEVICE alone (in-process); "tcp" and "serial" start a merako-sim (TCP on a free
// loopback port, or a pseudo-terminal) before the first test, point MERAKO_DEVICE at it,
// and stop it after the last. Linking this file into a test executable is all it takes:
// the environment registers itself. merako-sim runs with --reset-on-hello, so that every
// MERAKO_OpenDevice meets a fresh adapter, as with the in-process backend.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "tests/lib/support/SimProcess.h"

namespace {

class CBackendEnvironment final : public testing::Environment {
public:
    void SetUp() override
    {
        const char* value = std::getenv("MERAKO_TEST_BACKEND");
        const std::string backend = value ? value : "";
        if (backend.empty() || backend == "sim")
            return;
        bool started = false;
        if (backend == "tcp")
            started = m_sim.StartTcp({"--reset-on-hello"});
        else if (backend == "serial")
            started = m_sim.StartPty({"--reset-on-hello"});
        else
            FAIL() << "MERAKO_TEST_BACKEND must be sim, tcp or serial, not '" << backend << "'";
        ASSERT_TRUE(started) << m_sim.Error();
        setenv("MERAKO_DEVICE", m_sim.Device().c_str(), 1);
        std::fprintf(stderr, "library tests over MERAKO_DEVICE=%s\n", m_sim.Device().c_str());
    }

    void TearDown() override
    {
        if (m_sim.Running()) {
            EXPECT_EQ(m_sim.Stop(), 0) << "merako-sim did not end cleanly on SIGTERM";
        }
    }

private:
    merakotest::CSimProcess m_sim;
};

[[maybe_unused]] testing::Environment* const kBackendEnvironment =
    testing::AddGlobalTestEnvironment(new CBackendEnvironment);

} // namespace
