// vesk_devgame: the local stand-in game server.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/devserver/DevGameServer.h"
#include "tools/devserver/Options.h"

namespace {
// Both the help text and the error for a bad rule take their list from here, so the two agree with
// Mutation::names().
std::string rules() {
    std::string out;
    for (const auto& n : devserver::Mutation::names()) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The string from rules() is a temporary that lives until printf returns, so its c_str() may be
// used inside the call but not kept in a pointer before it.
void usage() {
    std::printf(
        "usage: vesk_devgame [options]\n"
        "  --port N           port on 127.0.0.1 (default 9933)\n"
        "  --zone NAME        zone of the login (default Vesk)\n"
        "  --resources DIR    application resources (default ./Resources)\n"
        "  --data DIR         canned data (default <resources>/devserver)\n"
        "  --push-every SEC   send the pushes of <data>/pushes to everyone every SEC seconds\n"
        "  --new-accounts     every account without a role made in this run gets the country list\n"
        "  --control-port N   also listen on 127.0.0.1:N (0: a free port) for \"push NAME\" lines, which send\n"
        "                     <data>/pushes/NAME.json to the logged-in players now (off unless given)\n"
        "  --mutate RULE[:ARG]        rewrite the params of every reply and push by one rule (hostile mode)\n"
        "  --mutate-state RULE[:ARG]  rewrite the player state sent at login by one rule\n"
        "  --mutate-pushes RULE[:ARG] rewrite the pushes alone (not the replies) by one rule\n"
        "                     rules: %s\n"
        "                     ARG: the seed of drop-keys and int-scatter, the count of array-repeat (5000)\n",
        rules().c_str());
}
} // namespace

int main(int argc, char** argv) {
    // Must stay ahead of the server: a thread inherits the signal mask of its creator, so those
    // started later have both signals blocked too, and a stop signal stays pending for stop.wait
    // instead of ending the process.
    devserver::StopSignals stop;
    devserver::GameConfig cfg;
    std::string resources, data;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value so that the loop does not read it as an option. Whatever follows
        // is taken, even a word with dashes: "--zone --port" sets the zone to "--port". Without a
        // following argument the program exits with 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vesk_devgame: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") cfg.port = std::atoi(next().c_str());
        else if (a == "--zone") cfg.zone = next();
        else if (a == "--resources") resources = next();
        else if (a == "--data") data = next();
        else if (a == "--push-every") cfg.pushEvery = std::atof(next().c_str());
        else if (a == "--new-accounts") cfg.unknownAccountsAreNew = true;
        else if (a == "--control-port") cfg.controlPort = std::atoi(next().c_str());
        else if (a == "--mutate" || a == "--mutate-state" || a == "--mutate-pushes") {
            std::string error;
            // The pointer picks the member of cfg that parse fills, so the three options can be
            // given together, each with a rule of its own.
            devserver::Mutation* m = a == "--mutate" ? &cfg.mutateReplies
                                     : a == "--mutate-state" ? &cfg.mutateState : &cfg.mutatePushes;
            if (!devserver::Mutation::parse(next(), m, &error)) {
                std::fprintf(stderr, "vesk_devgame: %s: %s (rules: %s)\n", a.c_str(), error.c_str(), rules().c_str());
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "vesk_devgame: unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    // Tested after the loop, so --help still prints its text when an earlier port is out of range.
    // For the control port 0 asks for a free port, and the lower bound is -1.
    if (cfg.port < 0 || cfg.port > 65535 || cfg.controlPort < -1 || cfg.controlPort > 65535) {
        std::fprintf(stderr, "vesk_devgame: bad port\n");
        return 2;
    }
    resources = devserver::findResources(resources);
    // Has to follow findResources, as the default data folder hangs off its result. Given "--data
    // d", the state comes from d/player_state.json, while the password is still read from the
    // resources.
    if (data.empty()) data = resources + "/devserver";
    cfg.password = devserver::buildSetting(resources, "game_login_password");
    cfg.stateFile = data + "/player_state.json";
    cfg.countryListFile = data + "/country_list.json";
    cfg.newRolesFile = data + "/new_roles.json";
    cfg.repliesDir = data + "/replies";
    cfg.guideFile = data + "/guide.json";
    cfg.guideRepliesDir = data + "/guide";
    cfg.pushesDir = data + "/pushes";
    cfg.chatPlayersFile = data + "/chat_players.json";

    devserver::DevGameServer server(cfg);
    std::string error;
    // A failed start ends with 1, a bad command line with 2, so a calling script can tell them
    // apart.
    if (!server.start(&error)) {
        std::fprintf(stderr, "vesk_devgame: %s\n", error.c_str());
        return 1;
    }
    if (cfg.mutateReplies.active()) std::printf("hostile mode: replies and pushes by %s\n", cfg.mutateReplies.text().c_str());
    if (cfg.mutateState.active()) std::printf("hostile mode: the player state by %s\n", cfg.mutateState.text().c_str());
    if (cfg.mutatePushes.active()) std::printf("hostile mode: pushes by %s\n", cfg.mutatePushes.text().c_str());
    // Standard output is buffered in blocks when it goes to a pipe or a file, so without the flush
    // these lines could stay unseen for as long as the loop runs. There, wait is both the pause
    // between polls and the test for a signal.
    std::fflush(stdout);
    while (!stop.wait(std::chrono::milliseconds(100))) server.poll(std::chrono::steady_clock::now());
    // The wait that saw the signal ended the loop without a poll, so the server gets one last turn
    // here.
    server.poll(std::chrono::steady_clock::now());
    std::printf("game server stopped\n");
    return 0;
}
