#pragma once
// The level of the puzzles the game draws, kept between runs with the player's other
// preferences (game/preferences.h): in the user's configuration folder, never in the
// puzzle store.

#include "scenes/generator.h"

namespace kv {

// The level chosen last; Normal when none was chosen yet, or when the file can't be read
// or holds something else.
scenes::Level storedLevel();
// Keeps `level` for the next run. Returns false when the file can't be written (the game
// goes on with the level all the same).
bool storeLevel(scenes::Level level);

} // namespace kv
