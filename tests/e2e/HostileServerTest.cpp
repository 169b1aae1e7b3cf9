// Every shipped script played against the stand-in servers in their hostile mode, one rule at a
// time for the game server's replies and pushes, its player state, its pushes alone, or the web
// service's replies. A script may fail its own steps; the client and the servers must not stop by a
// sanitizer report or a signal, hang, or grow without bound. Each run says the script line where it
// ended ("ended at FILE:LINE: why", or "ended at the end"), since a run that ends early never
// reaches the screens behind that line.
//
// The wider sweep, on demand: every script against int-scatter with 20 seeds on each of the four
// targets (3200 runs; about two hours at six at a time in a sanitizer tree). Give it a tree of its
// own: the client links the game's shared library, and a build in the same tree replaces it under
// the running tests.
//   cmake -S . -B build/sweep -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_BENCH=OFF -DVESK_HOSTILE_SWEEP=ON
//   cmake --build build/sweep -j4 --target e2e_hostile_sweep
//   ctest --test-dir build/sweep -L hostile-sweep -j6 --output-on-failure
//   grep -h "ended at" build/sweep/Testing/Temporary/LastTest.log     # where each run ended
//   grep -h "runtime error\|ERROR: " build/sweep/Testing/Temporary/LastTest.log   # the sites found
// A part of it by name: -R 'scatter_(1|2)_' for two seeds, -R 'state_int_scatter' for one target.
// Stopped by ^C, it takes the stand-in servers of the runs in progress with it.
// Its tests are registered only with that option, so the whole test command never plays them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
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

// "--web-mutate" is the web service's --mutate; the others are the game server's flags.
struct Rule {
    std::string flag;
    std::string rule;
};
constexpr const char* kWebFlag = "--web-mutate";
// int-scatter's targets: the replies (and pushes), the player state, the pushes alone, the web replies.
const char* const kScatterFlags[] = {"--mutate", "--mutate-state", "--mutate-pushes", kWebFlag};
std::string scatter(int seed) { return "int-scatter:" + std::to_string(seed); }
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

#ifdef VESK_HOSTILE_SWEEP
constexpr int kSweepSeeds = 20;
std::vector<Run> runs() {
    std::vector<Run> out;
    for (int seed = 1; seed <= kSweepSeeds; ++seed)
        for (const char* flag : kScatterFlags)
            for (const std::string& script : shippedScripts()) out.emplace_back(Rule{flag, scatter(seed)}, script);
    return out;
}
#else
// int-scatter in CI: each script meets it on all four targets, each with one of three seeds in
// turn, so each target meets every script and each seed a third of them.
constexpr int kScatterSeeds = 3;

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
    for (size_t i = 0; i < scripts.size(); ++i)
        for (size_t k = 0; k < std::size(kScatterFlags); ++k)
            out.emplace_back(Rule{kScatterFlags[k], scatter(1 + static_cast<int>((i + k) % kScatterSeeds))}, scripts[i]);
    return out;
}
#endif

// Where the client's script ended, from its last words: "FILE:LINE: why" of a failed step or of
// the run length, else the end.
std::string endedAt(const std::string& err, int status) {
    if (status == 0) return "the end";
    const std::string mark = "vesk_client: ";
    const size_t at = err.rfind(mark);
    if (at == std::string::npos) return "no line (exit " + std::to_string(status) + ")";
    const size_t eol = err.find('\n', at);
    return err.substr(at + mark.size(), eol == std::string::npos ? std::string::npos : eol - at - mark.size());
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

std::vector<std::string> gameArgs(const Rule& r) {
    return r.flag == kWebFlag ? std::vector<std::string>{} : std::vector<std::string>{r.flag, r.rule};
}
std::vector<std::string> webArgs(const Rule& r) {
    return r.flag == kWebFlag ? std::vector<std::string>{"--mutate", r.rule} : std::vector<std::string>{};
}

class HostileServer : public ::testing::TestWithParam<Run> {};

TEST_P(HostileServer, NoRunEndsByACrashAHangOrRunawayMemory) {
    const Rule& rule = std::get<0>(GetParam());
    const std::string script = kResources + "/scripts/" + std::get<1>(GetParam()) + ".txt";
    Servers servers(gameArgs(rule), webArgs(rule));
    ASSERT_TRUE(servers.up()) << servers.game.out << servers.game.err << (servers.web ? servers.web->err : "");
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
    const std::string what = rule.flag + " " + rule.rule + ", " + std::get<1>(GetParam());
    std::string ended = "ended at " + endedAt(client.err, status);
    for (size_t at; (at = ended.find(kResources + "/")) != std::string::npos;) ended.erase(at, kResources.size() + 1);
    std::cout << what << ": " << ended << std::endl;
    RecordProperty("ended", ended);
    const std::string context = "\n" + ended + "\n--- client ---\n" + excerpt(client.err) + "\n" + tail(client.out) +
                                "\n--- game server ---\n" + excerpt(servers.game.err) + "\n" + tail(servers.game.out) +
                                "\n--- web service ---\n" + excerpt(servers.web->err);
    EXPECT_FALSE(runaway) << what << ": past " << (kMemoryCapBytes >> 20) << " MB" << context;
    EXPECT_FALSE(client.running()) << what << ": no end in " << kHang.count() << " s" << context;
    EXPECT_FALSE(sanitizerReport(client.err)) << what << context;
    EXPECT_EQ(client.endSignal, 0) << what << context;
    // A script may fail (1); anything else is the program's own breakdown.
    EXPECT_TRUE(status == 0 || status == 1) << what << ": exit " << status << context;
    servers.drain();
    EXPECT_TRUE(servers.game.running()) << what << ": the game server ended" << context;
    EXPECT_FALSE(sanitizerReport(servers.game.err)) << what << context;
    EXPECT_TRUE(servers.web->running()) << what << ": the web service ended" << context;
    EXPECT_FALSE(sanitizerReport(servers.web->err)) << what << context;
}

#ifdef VESK_HOSTILE_SWEEP
#define VESK_HOSTILE_SUITE Sweep
#else
#define VESK_HOSTILE_SUITE Rules
#endif
INSTANTIATE_TEST_SUITE_P(VESK_HOSTILE_SUITE, HostileServer, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<Run>& info) {
                             const Rule& r = std::get<0>(info.param);
                             return testName(r.flag.substr(2) + "_" + r.rule + "_" + std::get<1>(info.param));
                         });

} // namespace
