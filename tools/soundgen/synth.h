#pragma once
// The game's sounds, synthesised from a few tones: a hit, a miss, a win and time up.
// Every sound is mono 16-bit PCM at kSampleRate, starts and ends at silence (no click)
// and never clips.

#include <QByteArray>
#include <QString>

#include <vector>

namespace kv::soundgen {

inline constexpr int kSampleRate = 22050;

enum class Cue { Hit, Miss, Win, TimeUp };

// All cues, in a fixed order.
const std::vector<Cue>& allCues();
// The file name of a cue's sound: "hit.wav", "miss.wav", "win.wav", "timeup.wav".
QString cueFileName(Cue cue);

// The samples of a cue, in -1 .. 1, at kSampleRate. The same cue always gives the same
// samples.
std::vector<float> synthesise(Cue cue);

// A RIFF/WAVE file holding `samples` (clamped to -1 .. 1) as mono 16-bit PCM at
// `sampleRate` samples per second.
QByteArray wavFile(const std::vector<float>& samples, int sampleRate = kSampleRate);

// Writes the cues' sound files into `folder` (created when missing). Returns false and
// sets `error` when a file can't be written.
bool writeCues(const QString& folder, QString* error);

} // namespace kv::soundgen
