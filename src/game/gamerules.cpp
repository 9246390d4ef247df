#include "game/gamerules.h"

#include "store/numtext.h"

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
    reseedFromClock();
}

void RandomSource::reseedFromClock() {
    const std::uint64_t now = clock_();
    const std::uint64_t carried = engine_();
    std::seed_seq seq{std::uint32_t(now), std::uint32_t(now >> 32), std::uint32_t(carried),
                      std::uint32_t(carried >> 32)};
    engine_.seed(seq);
}

double RandomSource::next() {
    return std::generate_canonical<double, 53>(engine_);
}

bool SetA(GameState& state, RandomSource& random) {
    const int count = state.regionCount;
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
        countdown_ = shortestText(numericValue(countdown_) - kMissPenaltySeconds);
    }
    if (allFound()) {
        inPlay_ = false;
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
    return Tick::TimeUp;
}

} // namespace kv
