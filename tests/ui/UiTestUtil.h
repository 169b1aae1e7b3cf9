#pragma once
// Shared set-up of the widget tests: a fresh engine with a running scene and the fixture folder
// (and the shipped resources) on the search path.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiTestDriver.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->setSearchPaths(
            {std::string(VESK_SOURCE_DIR) + "/tests/ui/layouts", std::string(VESK_SOURCE_DIR) + "/Resources"});
        scene = eng::Scene::create();
        driver.runScene(scene);
    }

    eng::ui::UiTestDriver driver;
    eng::Scene* scene = nullptr;
};

// Records touch events as "name:kind" lines.
struct TouchLog {
    std::vector<std::string> lines;
    eng::ui::TouchCallback on(const std::string& name) {
        return [this, name](eng::Ref*, eng::ui::TouchEventType t) {
            static const char* kinds[] = {"began", "moved", "ended", "cancelled"};
            lines.push_back(name + ":" + kinds[static_cast<int>(t)]);
        };
    }
    bool has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
};

} // namespace uitest
