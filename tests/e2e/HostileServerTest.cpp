// Every shipped script played against the stand-in game server in its hostile mode, one rule at a
// time for the replies and pushes or for the player state. A script may fail its own steps; the
// client and the server must not stop by a sanitizer report or a signal, hang, or grow without bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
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
// and the player state at the edge, each against every script.
const Rule kRules[] = {
    {"--mutate", "int-max"},
    {"--mutate", "array-repeat:5000"},
    {"--mutate-state", "int-max"},
};
// The other rules, each script meeting one of them on its replies and another on its state, taken
// in turn in this order: every rule runs against several scripts at the cost of two runs a script.
const char* const kTurnRules[] = {"int-min",     "int-neg1",    "int-text",   "text-int",    "array-empty",
                                  "drop-keys:7", "long-text",   "separators", "null-objects"};

using Run = std::tuple<Rule, std::string>;

std::vector<Run> runs() {
    const std::vector<std::string> scripts = shippedScripts();
    std::vector<Run> out;
    for (const Rule& rule : kRules)
        for (const std::string& script : scripts) out.emplace_back(rule, script);
    const size_t turns = std::size(kTurnRules);
    for (size_t i = 0; i < scripts.size(); ++i) {
        out.emplace_back(Rule{"--mutate", kTurnRules[i % turns]}, scripts[i]);
        // Half the turn on, so a script's state rule is not its reply rule.
        out.emplace_back(Rule{"--mutate-state", kTurnRules[(i + turns / 2) % turns]}, scripts[i]);
    }
    return out;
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

class HostileServer : public ::testing::TestWithParam<Run> {};

TEST_P(HostileServer, NoRunEndsByACrashAHangOrRunawayMemory) {
    const Rule& rule = std::get<0>(GetParam());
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

INSTANTIATE_TEST_SUITE_P(Rules, HostileServer, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<Run>& info) {
                             const Rule& r = std::get<0>(info.param);
                             return testName(std::string(r.flag + 2) + "_" + r.rule + "_" + std::get<1>(info.param));
                         });

} // namespace
