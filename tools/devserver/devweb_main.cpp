// vesk_devweb: the local stand-in web service and website.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/devserver/DevWebService.h"
#include "tools/devserver/Options.h"

namespace {
void usage() {
    std::printf(
        "usage: vesk_devweb [options]\n"
        "  --port N           port on 127.0.0.1 (default: that of \"web_base_local\" in build.json)\n"
        "  --resources DIR    application resources (default ./Resources)\n"
        "  --data FILE        server list, notices and policy texts (default <resources>/devserver/web.json)\n"
        "  --forum FILE       forum zones, boards and posts (default forum.json beside the data file)\n"
        "  --game-host HOST   game server of the server list (default 127.0.0.1)\n"
        "  --game-port N      its port (default 9933)\n"
        "  --game-zone NAME   its zone (default Vesk)\n"
        "  --mutate RULE[:ARG] rewrite every JSON reply by one rule (hostile mode; the rules of vesk_devgame)\n");
}
} // namespace

// Exit status is 0 after help or a normal stop, 1 when the service cannot start, and 2 for a bad
// option, value or port.
int main(int argc, char** argv) {
    devserver::StopSignals stop;
    devserver::WebConfig cfg;
    std::string resources;
    // -1 marks that no port was given, so the one from build.json stays in force. The later tests
    // use port >= 0, so 0 counts as a given port.
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the value of the current option and advances the loop's i through the reference
        // capture, so the value is not read as an option itself.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vesk_devweb: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") port = std::atoi(next().c_str());
        else if (a == "--resources") resources = next();
        else if (a == "--data") cfg.dataFile = next();
        else if (a == "--forum") cfg.forumFile = next();
        else if (a == "--game-host") cfg.gameHost = next();
        else if (a == "--game-port") cfg.gamePort = std::atoi(next().c_str());
        else if (a == "--game-zone") cfg.gameZone = next();
        else if (a == "--mutate") {
            std::string error;
            if (!devserver::Mutation::parse(next(), &cfg.mutate, &error)) {
                std::fprintf(stderr, "vesk_devweb: --mutate: %s\n", error.c_str());
                return 2;
            }
        }
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "vesk_devweb: unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    // Resolved only after the whole command line is read, since --resources may stand anywhere on
    // it. The default data file and both build.json lookups below depend on the result.
    resources = devserver::findResources(resources);
    if (cfg.dataFile.empty()) cfg.dataFile = resources + "/devserver/web.json";

    // Listen where the development build looks: its local web base and its website.
    std::string host, path;
    int basePort = 0;
    if (devserver::parseHttpAddress(devserver::buildSetting(resources, "web_base_local"), &host, &basePort, &path)) {
        cfg.basePath = path;
        cfg.port = basePort;
    }
    int sitePort = 0;
    // The website contributes only its path. A differing port is just reported: with a web base on
    // 8080, a website on 8081 and no --port, both are served on 8080.
    if (devserver::parseHttpAddress(devserver::buildSetting(resources, "website"), &host, &sitePort, &path)) {
        cfg.sitePath = path;
        if (sitePort != cfg.port)
            std::fprintf(stderr, "vesk_devweb: the website's port %d differs from the web base's %d; serving both on %d\n",
                         sitePort, cfg.port, port >= 0 ? port : cfg.port);
    }
    // Applied after both lookups, so the command line wins over build.json while the comparison
    // above still uses the configured port.
    if (port >= 0) cfg.port = port;
    // Checks the final port, whichever source it came from; --port 70000 ends here with status 2.
    if (cfg.port < 0 || cfg.port > 65535) {
        std::fprintf(stderr, "vesk_devweb: bad port\n");
        return 2;
    }

    devserver::DevWebService web(cfg);
    std::string error;
    if (!web.start(&error)) {
        std::fprintf(stderr, "vesk_devweb: %s\n", error.c_str());
        return 1;
    }
    if (cfg.mutate.active()) std::printf("hostile mode: replies by %s\n", cfg.mutate.text().c_str());
    // Output to a pipe or file is buffered, so without the flush the lines so far could stay
    // unseen during the wait below.
    std::fflush(stdout);
    while (!stop.wait(std::chrono::milliseconds(500))) {
    }
    web.stop();
    std::printf("web service stopped\n");
    return 0;
}
