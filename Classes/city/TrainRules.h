#pragma once
// The training hall's figures as free functions, so that one table of cases pins them down: the
// experience of a training in both kinds and in both orders of the high rate's steps, the hours a
// slider or a typed number gives, the prices, and what the hall's rows show of a server record.
#include <cstdint>
#include <string>
#include <vector>

namespace train_rules {

constexpr int kMaxHeroes = 20;  // one training start takes at most this many
constexpr int kMaxTrainLevel = 59;
constexpr int kIdle = 10;  // the only status a training can start from
constexpr int kDone = 40;
constexpr int kElapsedLead = 5;  // seconds always added to the elapsed time

// Which step set the hours: the slider multiplies base by the hours first, a typed number
// multiplies base by 1.2 first; in double precision the two can differ by 1.
enum class Order { SLIDER, TYPED };

// L * L / 2 + 20 * L + 1000, the division truncating.
int base(int level);
int maxHours(bool high);  // 12 normal, 24 high
// The experience of one hero: hours * base, or 1.2 times that truncated for high training.
int experience(int level, int hours, bool high, Order order);
// percent * maximum / 100 in integers, at least 1.
int hoursFromSlider(int percent, bool high);
// A typed number kept within 0 and the kind's maximum.
int cappedHours(int typed, bool high);
// truncate(hours / maximum * 100) in double precision.
int sliderFromHours(int hours, bool high);
// hours * unit price * heroes, in 64 bits.
std::int64_t totalPrice(int hours, int unitPrice, int heroes);

// The two unit prices, items 3 and 4 of the comma-separated client parameters (0 when absent).
struct Prices {
    int normal = 0;
    int high = 0;
};
Prices pricesOf(const std::string& clientParams);

// The ids of a comma-joined text: digits gather into an id, a comma or the end closes it; empty
// pieces and other characters are skipped.
std::vector<int> parseIds(const std::string& text);
std::string joinIds(const std::vector<int>& ids);

// The seconds a row shows: now + 5 - begin, 0 when done or for a begin in the future.
std::int64_t elapsedSeconds(int now, int beginTime, int status);
// "%02d:%02d:%02d" of whole hours, minutes and seconds, the hours not wrapped at 24.
std::string durationText(std::int64_t seconds);
// The hall's elapsed time: as durationText with the hours taken modulo 24 (25 h show 01:00:00).
std::string elapsedText(std::int64_t seconds);

// The colour of a status text: green 20, orange 30, yellow 40; false for other codes (the text
// keeps its colour).
struct Colour {
    unsigned char r = 255, g = 255, b = 255;
};
bool statusColour(int status, Colour& out);

}  // namespace train_rules
