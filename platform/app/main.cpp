// The client program. Headless for now: launches the application on the virtual clock, runs the first
// scene for a few seconds of virtual time, prints the scene tree and exits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"

namespace {

// The first scene until the game's own start-up takes over: a backdrop, a title, a turning wheel and a
// tap catcher, so every mechanism of a frame runs.
class FirstScene : public eng::Layer {
public:
    ENG_CREATE_FUNC(FirstScene)

    static eng::Scene* createScene() {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(FirstScene::create(), 0, 100);
        return scene;
    }

    bool init() override {
        if (!Layer::init()) return false;
        setName("first");
        eng::Size win = eng::Director::getInstance()->getWinSize();
        auto* backdrop = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255));
        backdrop->setName("backdrop");
        addChild(backdrop, -1);
        auto* title = eng::Label::createWithSystemFont("Vesk", "", 40);
        title->setName("title");
        title->setPosition(win.width / 2, win.height * 0.6f);
        addChild(title, 1);
        auto* wheel = eng::Sprite::create();
        wheel->setName("wheel");
        wheel->setContentSize(eng::Size(64, 64));
        wheel->setPosition(win.width / 2, win.height * 0.4f);
        wheel->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, -360.f)));
        addChild(wheel, 1);
        auto* catcher = eng::MenuItem::create([](eng::Ref*) { eng::log("tap"); });
        catcher->setName("tapCatcher");
        catcher->setContentSize(win);
        catcher->setPosition(win.width / 2, win.height / 2);
        auto* menu = eng::Menu::create(catcher);
        menu->setName("menu");
        menu->setPosition(eng::Vec2::ZERO);
        addChild(menu, 2);
        schedule(schedule_selector(FirstScene::tick), 1.0f);
        return true;
    }

    void tick(float) { ticks_++; }
    int ticks() const { return ticks_; }

private:
    int ticks_ = 0;
};

class ClientApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        if (!director->getOpenGLView()) director->setOpenGLView(eng::GLView::create("Vesk"));
        eng::Size frame = director->getOpenGLView()->getFrameSize();
        auto policy = (frame.width == 640 && frame.height == 960) ? eng::ResolutionPolicy::FIXED_WIDTH
                                                                    : eng::ResolutionPolicy::FIXED_HEIGHT;
        director->getOpenGLView()->setDesignResolutionSize(640, 1136, policy);
        director->setAnimationInterval(1.0 / 60.0);
        director->runWithScene(FirstScene::createScene());
        return true;
    }
    void applicationDidEnterBackground() override {
        eng::Director::getInstance()->stopAnimation();
        eng::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    }
    void applicationWillEnterForeground() override {
        eng::Director::getInstance()->startAnimation();
        eng::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    }
};

void usage() {
    std::fprintf(stderr, "usage: vesk_client [--resources DIR] [--writable DIR] [--seconds N] [--frame WxH]\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string resources = "Resources";
    std::string writable = "writable";
    double seconds = 3.0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", name);
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--resources") {
            resources = value("--resources");
        } else if (a == "--writable") {
            writable = value("--writable");
        } else if (a == "--seconds") {
            char* end = nullptr;
            const char* v = value("--seconds");
            seconds = std::strtod(v, &end);
            if (!end || *end != '\0' || seconds < 0) {
                std::fprintf(stderr, "--seconds wants a number of seconds, not \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--frame") {
            const char* v = value("--frame");
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(v, "%dx%d%c", &w, &h, &extra) != 2 || w <= 0 || h <= 0) {
                std::fprintf(stderr, "--frame wants WIDTHxHEIGHT, not \"%s\"\n", v);
                return 2;
            }
            eng::GLView::setDefaultFrameSize(static_cast<float>(w), static_cast<float>(h));
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }

    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({resources});
    files->setWritablePath(writable);

    ClientApplication app;
    int status = app.run(seconds);
    auto* director = eng::Director::getInstance();
    eng::Size win = director->getWinSize();
    std::printf("frames: %llu, virtual seconds: %.2f, window: %gx%g\n",
                static_cast<unsigned long long>(director->getTotalFrames()), director->getScheduler()->getElapsedTime(),
                static_cast<double>(win.width), static_cast<double>(win.height));
    std::fputs(eng::describeSceneTree(director->getRunningScene()).c_str(), stdout);
    director->reset();
    return status;
}
