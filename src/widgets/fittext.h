#pragma once

class QLabel;

namespace kv {

// Shrinks the label's font, half a point at a time down to `minimumPointSize`, until its
// word-wrapped text fits the label's current size; the full text also becomes the
// label's tool tip. Long captions in fixed-size labels then stay readable whatever the
// desktop's default font is.
void fitTextToLabel(QLabel* label, double minimumPointSize = 7.0);

} // namespace kv
