#pragma once
// What the arena and fight-world consoles share over their replay scene: the one-second cool-down
// countdown, the refusal to clear five seconds or less, the clearing question, and handing a
// challenge reply that carries a battle ("list") to the replay scene while the console slides out.
// Each console keeps its own prices, pickers and closing road.
#include <optional>
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

// A cool-down as the consoles show it: "%02d:%02d" below an hour, "%02d:%02d:%02d" from an hour
// on, the empty text for none left.
std::string g_coolDownText(int seconds);

class FightConsole : public BaseLayer {
public:
    static constexpr int kClearConfirmTag = 103;
    static constexpr int kNestedZOrder = 1000;
    static constexpr int kPickerZOrder = 10000;
    static constexpr int kRefuseClearAtOrBelow = 5;
    static constexpr int kFormationPickerZOrder = 115;

    ~FightConsole() override;

    // The countdown, every second while the console exists: shows the seconds left, then one less.
    void showColdTimeTimer(float dt);
    // Shows the seconds left as they stand: at the opening, and as soon as a reply tells them.
    void showCoolDown();

    int coldTime = 0;

protected:
    // Loads the console's layout at its own size, centred in the console, with the close button by
    // its frame; an empty layout (and a log line) when the file is missing.
    eng::ui::Widget* loadCentredLayout(const std::string& file);
    // Puts the controls' panel low on the screen, centred across the layout.
    static void placeControlsLow(eng::ui::Widget* panel, eng::ui::Widget* layout);
    // Starts the countdown shown in text.
    void startCountdown(eng::ui::Text* text);
    // Five seconds or less: "clear_time_err" and false. Otherwise the question of the string-table
    // format askKey with the price, confirm tag confirmTag, calling onConfirm.
    bool askClearCoolDown(const std::string& askKey, int price, eng::SEL_CallFuncN onConfirm,
                          int confirmTag = kClearConfirmTag);
    // After a clearing: no cool-down and an empty countdown.
    void coolDownCleared();
    // A clearing the server accepted: "clear_pvp_time_succ", one silver per begun ten seconds (and
    // one more on a whole ten) charged, then coolDownCleared.
    void chargeClearing();
    static int clearingPrice(int seconds) { return seconds / 10 + 1; }
    // The hero selection of that war type, stacked on the running scene.
    static void openFormationPicker(int warType);
    // A challenge reply with a battle goes to the replay scene holding the console, which slides
    // out; false (nothing done) without "list".
    bool handOverBattle(eng::VariantMap* reply, const eng::VariantMap& params);
    // Hides the sender and replaces the running scene by scene.
    static void leaveFor(eng::Ref* sender, eng::Scene* scene);

    eng::ui::Text* countdownText_ = nullptr;
    // When set, the countdown takes this colour on every tick that shows a time.
    std::optional<eng::Color3B> runningColour_;
};
