#include "synth.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv::soundgen {

namespace {

// One note: a frequency (Hz) gliding to `glideTo` over its length, a start and a length in
// seconds, a loudness, and how bright it sounds (weight of the upper harmonics).
struct Note {
    double frequency;
    double glideTo;
    double start;
    double length;
    double loudness;
    double brightness;
};

// Mixes the notes into one buffer. Each note rises over 5 ms and decays exponentially to
// silence at its end, so nothing clicks; the mix is then scaled to stay below full scale.
std::vector<float> render(const std::vector<Note>& notes) {
    double total = 0;
    for (const Note& n : notes)
        total = std::max(total, n.start + n.length);
    std::vector<double> mix(static_cast<std::size_t>(std::ceil(total * kSampleRate)) + 1, 0.0);
    const double attack = 0.005;
    for (const Note& n : notes) {
        const auto first = static_cast<std::size_t>(n.start * kSampleRate);
        const auto count = static_cast<std::size_t>(n.length * kSampleRate);
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = double(i) / kSampleRate;
            const double along = t / n.length;
            const double freq = n.frequency + (n.glideTo - n.frequency) * along;
            phase += 2 * std::numbers::pi * freq / kSampleRate;
            const double rise = std::min(1.0, t / attack);
            // Exponential decay, pulled down to exactly zero at the note's end.
            const double fall = (std::exp(-4.0 * along) - std::exp(-4.0)) / (1 - std::exp(-4.0));
            const double wave = std::sin(phase) + n.brightness * 0.5 * std::sin(2 * phase) +
                                n.brightness * 0.25 * std::sin(3 * phase);
            mix[first + i] += n.loudness * rise * fall * wave;
        }
    }
    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    const double gain = peak > 0 ? 0.7 / peak : 0;
    std::vector<float> out(mix.size());
    std::transform(mix.begin(), mix.end(), out.begin(),
                   [gain](double v) { return static_cast<float>(v * gain); });
    return out;
}

void putLe16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void putLe32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

const std::vector<Cue>& allCues() {
    static const std::vector<Cue> cues{Cue::Hit, Cue::Miss, Cue::Win, Cue::TimeUp};
    return cues;
}

QString cueFileName(Cue cue) {
    switch (cue) {
    case Cue::Hit:
        return QStringLiteral("hit.wav");
    case Cue::Miss:
        return QStringLiteral("miss.wav");
    case Cue::Win:
        return QStringLiteral("win.wav");
    case Cue::TimeUp:
        return QStringLiteral("timeup.wav");
    }
    return {};
}

std::vector<float> synthesise(Cue cue) {
    switch (cue) {
    case Cue::Hit: // a quick bright upward pair: A5 then E6
        return render({{880, 880, 0.0, 0.09, 0.8, 0.3}, {1318.5, 1318.5, 0.06, 0.16, 1.0, 0.3}});
    case Cue::Miss: // a short dull downward buzz
        return render({{220, 150, 0.0, 0.22, 1.0, 1.0}});
    case Cue::Win: // a rising C major arpeggio ending on a held C6
        return render({{523.25, 523.25, 0.00, 0.16, 0.8, 0.4},
                       {659.25, 659.25, 0.12, 0.16, 0.8, 0.4},
                       {783.99, 783.99, 0.24, 0.16, 0.8, 0.4},
                       {1046.5, 1046.5, 0.36, 0.60, 1.0, 0.4},
                       {523.25, 523.25, 0.36, 0.60, 0.5, 0.2}});
    case Cue::TimeUp: // a falling G4 E4 C4, the last one long and low
        return render({{392.0, 392.0, 0.00, 0.22, 0.9, 0.6},
                       {329.63, 329.63, 0.20, 0.22, 0.9, 0.6},
                       {261.63, 246.94, 0.40, 0.70, 1.0, 0.6}});
    }
    return {};
}

QByteArray wavFile(const std::vector<float>& samples, int sampleRate) {
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray out;
    out.reserve(int(44 + dataBytes));
    out.append("RIFF");
    putLe32(out, 36 + dataBytes);
    out.append("WAVE");
    out.append("fmt ");
    putLe32(out, 16);                      // size of the format chunk
    putLe16(out, 1);                       // PCM
    putLe16(out, 1);                       // mono
    putLe32(out, quint32(sampleRate));     // samples per second
    putLe32(out, quint32(sampleRate) * 2); // bytes per second
    putLe16(out, 2);                       // bytes per sample frame
    putLe16(out, 16);                      // bits per sample
    out.append("data");
    putLe32(out, dataBytes);
    for (float s : samples) {
        const float clamped = std::clamp(s, -1.0f, 1.0f);
        putLe16(out, quint16(qint16(std::lround(clamped * 32767.0f))));
    }
    return out;
}

bool writeCues(const QString& folder, QString* error) {
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("can't create %1").arg(folder);
        return false;
    }
    for (Cue cue : allCues()) {
        QSaveFile file(QDir(folder).filePath(cueFileName(cue)));
        if (!file.open(QIODevice::WriteOnly) || file.write(wavFile(synthesise(cue))) < 0 ||
            !file.commit()) {
            if (error)
                *error =
                    QStringLiteral("can't write %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    return true;
}

} // namespace kv::soundgen
