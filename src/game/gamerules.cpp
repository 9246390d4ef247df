/*
 * Applies the rules of a game to plain data: SetA draws the differences, hitRegion maps a canvas
 * point to one of them, and GamePlay follows the game from start to a win or time-up. Presses,
 * ticks and hints count only while inPlay_ is set, which start does and the end of the game
 * undoes. The countdown is held as text, so each change parses it, subtracts and writes it back.
 */
#include "game/gamerules.h"

#include "store/numtext.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kv {

namespace {
std::uint64_t steadyNanos() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
} // namespace

RandomSource::RandomSource(std::function<std::uint64_t()> clock)
    : clock_(clock ? std::move(clock) : std::function<std::uint64_t()>(steadyNanos)) {
    // A default-built engine has a fixed seed, so without this call the first numbers would be the
    // same in every run.
    reseedFromClock();
}

void RandomSource::reseedFromClock() {
    const std::uint64_t now = clock_();
    const std::uint64_t carried = engine_();
    // seed_seq keeps 32 bits of each value, so both 64-bit numbers go in as two halves.
    std::seed_seq seq{std::uint32_t(now), std::uint32_t(now >> 32), std::uint32_t(carried),
                      std::uint32_t(carried >> 32)};
    engine_.seed(seq);
}

double RandomSource::next() {
    return std::generate_canonical<double, 53>(engine_);
}

bool SetA(GameState& state, RandomSource& random) {
    const int count = state.regionCount;
    // With fewer than five indexes the redraw loop below could never end.
    if (count < kDifferencesPerGame)
        return false;
    std::array<int, kDifferencesPerGame> drawn{};
    for (int i = 0; i < kDifferencesPerGame; ++i) {
        random.reseedFromClock();
        bool duplicate = true;
        while (duplicate) {
            // Halves round to even under the default rounding mode.
            drawn[i] = static_cast<int>(std::nearbyint(random.next() * (count - 1) + 1));
            duplicate = false;
            for (int j = 0; j < i; ++j)
                duplicate = duplicate || drawn[j] == drawn[i];
        }
    }
    for (int i = 0; i < kDifferencesPerGame; ++i)
        state.picked[i] = static_cast<std::int16_t>(drawn[i] - 1);
    return true;
}

int hitRegion(const GameState& s, float x, float y) {
    for (int j = 0; j < kDifferencesPerGame; ++j) {
        // Sums in int: 16-bit fields can't overflow it.
        const int left = s.regionLeft[j], top = s.regionTop[j];
        const int right = left + s.regionWidth[j], bottom = top + s.regionHeight[j];
        // Where regions overlap, the lower index gets the press, even if it was found before.
        if (x > left && x < right && y > top && y < bottom)
            return j;
    }
    return -1;
}

void GamePlay::start(const GameState& state) {
    state_ = state;
    found_.fill(false);
    countdown_ = QString::number(kStartSeconds);
    inPlay_ = true;
    blinkingRegion_ = -1;
}

bool GamePlay::allFound() const {
    for (bool f : found_)
        if (!f)
            return false;
    return true;
}

GamePlay::PressResult GamePlay::press(int button, float x, float y) {
    PressResult result;
    if (button != kLeftButton || !inPlay_)
        return result;
    result.region = hitRegion(state_, x, y);
    if (result.region >= 0) {
        result.kind = Press::Hit;
        found_[result.region] = true;
    } else {
        result.kind = Press::Miss;
        // A miss does not end the game by itself: "3" becomes "-2", and the next tick brings the
        // time-up.
        countdown_ = shortestText(numericValue(countdown_) - kMissPenaltySeconds);
    }
    // After a miss with no blink both are -1, and the assignment changes nothing.
    if (result.region == blinkingRegion_)
        blinkingRegion_ = -1;
    if (allFound()) {
        inPlay_ = false;
        blinkingRegion_ = -1;
        result.won = true;
    }
    return result;
}

GamePlay::Tick GamePlay::tick() {
    if (!inPlay_)
        return Tick::Ignored;
    countdown_ = shortestText(numericValue(countdown_) - 1);
    if (numericValue(countdown_) > 0)
        return Tick::Running;
    inPlay_ = false;
    blinkingRegion_ = -1;
    return Tick::TimeUp;
}

GamePlay::HintResult GamePlay::hint(RandomSource& random) {
    HintResult result;
    if (!inPlay_ || blinkingRegion_ >= 0)
        return result;
    countdown_ = shortestText(numericValue(countdown_) - kHintPenaltySeconds);
    // Asking at "10" leaves 0 and ends the game without a blink.
    if (numericValue(countdown_) <= 0) {
        inPlay_ = false;
        result.kind = Hint::TimeUp;
        return result;
    }
    std::array<int, kDifferencesPerGame> left{};
    int count = 0;
    for (int i = 0; i < kDifferencesPerGame; ++i)
        if (!found_[i])
            left[count++] = i;
    // In play means at least one is left.
    const int pick = std::min(count - 1, static_cast<int>(random.next() * count));
    blinkingRegion_ = left[pick];
    blinkStepsDone_ = 0;
    result.kind = Hint::Blinking;
    result.region = blinkingRegion_;
    return result;
}

bool GamePlay::blinkStep() {
    if (blinkingRegion_ < 0)
        return false;
    ++blinkStepsDone_;
    if (blinkStepsDone_ >= kHintBlinkSteps) {
        blinkingRegion_ = -1;
        return false;
    }
    // hint begins with the marker shown; calls 1, 3, 5 and 7 hide it, 2, 4 and 6 show it, and the
    // eighth ends the blink.
    return blinkStepsDone_ % 2 == 0;
}

int secondsUsed(const QString& countdownText) {
    // A countdown of "42" gives 18 seconds, and "-3" gives 63.
    return static_cast<int>(std::lround(kStartSeconds - numericValue(countdownText)));
}

WinTime judgeWin(int seconds, std::optional<int> storedBest) {
    WinTime win;
    win.seconds = seconds;
    win.newRecord = !storedBest || seconds < *storedBest;
    // The stored best is read only when newRecord is false, which implies that there is one.
    win.best = win.newRecord ? seconds : *storedBest;
    return win;
}

} // namespace kv
