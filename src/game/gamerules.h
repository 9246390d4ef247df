#pragma once
// The rules of a game, without any widget: the state of the current game, drawing the five
// differences, the hit test, the countdown, the hint and the best times.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace kv {

inline constexpr int kDifferencesPerGame = 5;
inline constexpr int kStartSeconds = 60;
inline constexpr int kMissPenaltySeconds = 5;
inline constexpr int kHintPenaltySeconds = 10;
// A hint's marker blinks for kHintBlinkSteps steps of kHintBlinkStepMs each: shown in the
// first step, hidden in the next, and so on; hidden again when the blink is over.
inline constexpr int kHintBlinkStepMs = 250;
inline constexpr int kHintBlinkSteps = 8;

// The mouse buttons as the game numbers them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// The state of the current game; all zero before the first game.
struct GameState {
    std::int16_t regionCount = 0; // the set's number of regions
    // Region indexes drawn for this game, 0-based; entry i belongs to marker i.
    std::array<std::int16_t, kDifferencesPerGame> picked{};
    // The five drawn regions in canvas twips.
    std::array<std::int16_t, kDifferencesPerGame> regionLeft{}, regionTop{}, regionWidth{},
        regionHeight{};
    // Natural size of the base picture divided by the panel's size (both in twips).
    float scaleX = 0, scaleY = 0;
};

// A uniform random source in [0, 1) that is reseeded from a clock before each draw of a
// game. Reseeding mixes the clock into the generator's state, so that reseeding twice
// within one clock tick does not repeat the same value.
class RandomSource {
  public:
    // `clock` returns the time in any unit that changes often (nanoseconds by default).
    explicit RandomSource(std::function<std::uint64_t()> clock = {});
    void reseedFromClock();
    double next();

  private:
    std::function<std::uint64_t()> clock_;
    std::mt19937_64 engine_;
};

// Draws five distinct region indexes, each in 0 .. regionCount - 1, into state.picked:
// before each of the five draws the source is reseeded from its clock; a draw is the
// integer nearest to r * (regionCount - 1) + 1 with halves to even, so the first and last
// index have half the chance of the others; a duplicate is drawn again without reseeding.
// Returns false, leaving picked untouched, when regionCount is below 5 (no five distinct
// indexes exist).
bool SetA(GameState& state, RandomSource& random);

// The first region (in index order) that strictly contains the canvas point (x, y):
// a point on a region's edge is outside. Returns -1 when none does.
int hitRegion(const GameState& state, float x, float y);

// A game in play: which differences are found and the countdown. The countdown is kept as
// the text the label shows; its value is the number at the start of that text.
class GamePlay {
  public:
    enum class Press { Ignored, Hit, Miss };
    struct PressResult {
        Press kind = Press::Ignored;
        int region = -1;  // the region hit, for Hit
        bool won = false; // all five are found now; the game has ended
    };
    enum class Tick { Ignored, Running, TimeUp };
    enum class Hint { Ignored, Blinking, TimeUp };
    struct HintResult {
        Hint kind = Hint::Ignored;
        int region = -1; // the difference that blinks, for Blinking
    };

    // Starts a game of `state`: nothing found, the countdown at "60".
    void start(const GameState& state);
    // A press with `button` at canvas point (x, y). Ignored unless the left button is
    // pressed while the game is in play. A hit (also on a region already found) marks it
    // found; a miss takes 5 seconds off. Finding the last one ends the game as won.
    PressResult press(int button, float x, float y);
    // One second passes. When the countdown reaches 0 or less the game ends (TimeUp).
    Tick tick();
    // The player asks for a hint. Ignored unless the game is in play and no hint blinks.
    // Otherwise it costs 10 seconds; at 0 or less the game ends (TimeUp), else one of the
    // differences not found yet, drawn with `random`, starts to blink.
    HintResult hint(RandomSource& random);
    // The difference whose marker blinks, or -1. Finding it, or the end of the game, ends
    // the blink.
    int blinkingRegion() const { return blinkingRegion_; }
    // One step of the blink passes. Returns whether the blinking marker shows in the step
    // that begins now; after the last step the blink is over (marker hidden).
    bool blinkStep();
    bool inPlay() const { return inPlay_; }
    bool found(int i) const { return found_.at(i); }
    bool allFound() const;
    const QString& countdownText() const { return countdown_; }

  private:
    GameState state_;
    std::array<bool, kDifferencesPerGame> found_{};
    QString countdown_;
    bool inPlay_ = false;
    int blinkingRegion_ = -1;
    int blinkStepsDone_ = 0;
};

// Seconds a won game took: 60 minus the countdown's value at the win, so misses and hints
// count. Above 60 when the countdown had gone below 0.
int secondsUsed(const QString& countdownText);

// How a win compares with the best time stored for its set.
struct WinTime {
    int seconds = 0;        // this win
    int best = 0;           // the best time after this win
    bool newRecord = false; // there was none, or this win was faster
};
// Only a faster win replaces a record; an equal one keeps it.
WinTime judgeWin(int seconds, std::optional<int> storedBest);

} // namespace kv
