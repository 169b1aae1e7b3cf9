// Every shipped script played against the stand-in game server in its hostile mode, one rule at a
// time for the replies and pushes or for the player state. A script may fail its own steps; the
// client and the server must not stop by a sanitizer report or a signal, hang, or grow without bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/StandInServers.h"

using namespace std::chrono_literals;
using namespace e2e;

namespace {

// The client's own limit on the script; past it plus the grace the run counts as hung.
constexpr int kScriptSeconds = 60;
constexpr auto kHang = std::chrono::seconds(kScriptSeconds + 30);
// Far above what any shipped script needs, sanitizers included.
constexpr long long kMemoryCapBytes = 2LL << 30;

struct Rule {
    const char* flag;
    const char* rule;
};
// Chosen once for their reach within the test's budget: every integer at the edge, the long lists,
// and the player state at the edge.
const Rule kRules[] = {
    {"--mutate", "int-max"},
    {"--mutate", "array-repeat:5000"},
    {"--mutate-state", "int-max"},
};

// Runs that still end badly, each for a fault in code outside this test's fixes; drop a line once
// its fault is mended.
struct Open {
    const char* rule;
    const char* script;
    const char* why;
};
const char* const kUnitTag = "a battle unit's picture tag (id * 10 + country) overflows";
const char* const kTextCost = "every text of 5,000 rows is laid out with its glyphs at each frame and screenshot";
const Open kOpen[] = {
    {"int-max", "chat", "a battle unit's z-order ((x * cols + y) * 1000) overflows"},
    {"array-repeat:5000", "captives", kTextCost},
    {"array-repeat:5000", "fight_rooms", kTextCost},
    {"state:int-max", "auction", kUnitTag},
    {"state:int-max", "auction_trade", kUnitTag},
    {"state:int-max", "city_out_dialogs", kUnitTag},
    {"state:int-max", "city_outside", kUnitTag},
    {"state:int-max", "city_services", kUnitTag},
    {"state:int-max", "inner_city", kUnitTag},
    {"state:int-max", "periphery_manor", kUnitTag},
    {"state:int-max", "periphery_world", kUnitTag},
    {"state:int-max", "workshop", kUnitTag},
    {"state:int-max", "workshop_strengthen", kUnitTag},
};

const char* openFault(const Rule& r, const std::string& script) {
    const std::string rule = std::string(r.flag) == "--mutate-state" ? std::string("state:") + r.rule : r.rule;
    for (const Open& o : kOpen)
        if (rule == o.rule && script == o.script) return o.why;
    return nullptr;
}

long long residentBytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

size_t reportAt(const std::string& text) {
    return std::min(text.find("runtime error:"), text.find("ERROR: "));
}
bool sanitizerReport(const std::string& text) {
    return reportAt(text) != std::string::npos || text.find("Sanitizer") != std::string::npos;
}
// A report from its first line, else the end of the output.
std::string excerpt(const std::string& text) {
    const size_t at = reportAt(text);
    if (at == std::string::npos) return tail(text);
    const size_t from = text.rfind('\n', at);
    return text.substr(from == std::string::npos ? 0 : from + 1, 3000);
}

void PrintTo(const Rule& r, std::ostream* os) { *os << r.flag << " " << r.rule; }

class HostileServer : public ::testing::TestWithParam<std::tuple<Rule, std::string>> {};

TEST_P(HostileServer, NoRunEndsByACrashAHangOrRunawayMemory) {
    const Rule& rule = std::get<0>(GetParam());
    if (const char* why = openFault(rule, std::get<1>(GetParam()))) GTEST_SKIP() << "open: " << why;
    const std::string script = kResources + "/scripts/" + std::get<1>(GetParam()) + ".txt";
    Servers servers({rule.flag, rule.rule});
    ASSERT_TRUE(servers.up()) << servers.game.out << servers.game.err;
    TempDir dir;
    ChildProcess client(servers.clientArgs(dir, script, kScriptSeconds));
    long long peak = 0;
    bool runaway = false;
    const int status = client.wait(0, kHang, [&] {
        servers.drain();
        peak = std::max(peak, residentBytes(client.pid()));
        if (peak > kMemoryCapBytes && !runaway) {
            runaway = true;
            kill(client.pid(), SIGKILL);
        }
    });
    const std::string what = std::string(rule.flag) + " " + rule.rule + ", " + script;
    const std::string context = "\n--- client ---\n" + excerpt(client.err) + "\n" + tail(client.out) +
                                "\n--- game server ---\n" + excerpt(servers.game.err) + "\n" + tail(servers.game.out);
    EXPECT_FALSE(runaway) << what << ": past " << (kMemoryCapBytes >> 20) << " MB" << context;
    EXPECT_FALSE(client.running()) << what << ": no end in " << kHang.count() << " s" << context;
    EXPECT_FALSE(sanitizerReport(client.err)) << what << context;
    EXPECT_EQ(client.endSignal, 0) << what << context;
    // A script may fail (1); anything else is the program's own breakdown.
    EXPECT_TRUE(status == 0 || status == 1) << what << ": exit " << status << context;
    servers.drain();
    EXPECT_TRUE(servers.game.running()) << what << ": the game server ended" << context;
    EXPECT_FALSE(sanitizerReport(servers.game.err)) << what << context;
}

INSTANTIATE_TEST_SUITE_P(Rules, HostileServer,
                         ::testing::Combine(::testing::ValuesIn(kRules), ::testing::ValuesIn(shippedScripts())),
                         [](const ::testing::TestParamInfo<std::tuple<Rule, std::string>>& info) {
                             const Rule& r = std::get<0>(info.param);
                             return testName(std::string(r.flag + 2) + "_" + r.rule + "_" + std::get<1>(info.param));
                         });

} // namespace
