#pragma once
// Drawing boxes over the altered picture, without the window: what a press, a move and a
// release with the mouse do to the maker's state and to the boxes of one maker window.

#include "maker/makerstate.h"
#include "store/setwriter.h"

#include <Qt>

#include <map>
#include <optional>
#include <vector>

namespace kv {

// The smallest box side kept, in twips (3 logical pixels): a thinner box is nearly
// impossible for a player to press.
inline constexpr float kMinimumBoxSideTwips = 45;

// The box spanned by a drag from (x0, y0) to (x1, y1), in canvas twips: the same box
// whichever corner the drag starts from (width and height never negative), cut to the
// pressable area (kPressableWidthTwips x kPressableHeightTwips: the panel's client area).
RegionTwips boxFromDrag(float x0, float y0, float x1, float y1);

// The boxes of one maker window, and the drawing rules. The shared state (addMode,
// boxCount, startX, startY) lives in a MakerState that outlives the window; the boxes
// themselves belong to the window and start empty.
class BoxDrawing {
  public:
    // `state` must outlive this object.
    explicit BoxDrawing(MakerState& state);

    // A press on the canvas. With adding on and the left button, starts box
    // state.boxCount at the press point and returns its index; otherwise nullopt.
    std::optional<int> press(Qt::MouseButton button, float x, float y);

    struct Change {
        int index;
        RegionTwips box;
    };
    // A move with `buttons` held. While a box is being drawn and exactly the left button is
    // held, returns the box's new rectangle; otherwise nullopt.
    std::optional<Change> move(Qt::MouseButtons buttons, float x, float y);

    struct Release {
        int index;
        // The finished box, or nullopt when the drag spans less than kMinimumBoxSideTwips
        // either way (a press and release at one point, a line, a tiny box) and the box is
        // dropped; boxCount then stays.
        std::optional<RegionTwips> box;
    };
    // A release of `button`. Ends the box being drawn when it is the left button.
    std::optional<Release> release(Qt::MouseButton button, float x, float y);

    // Drops all boxes and sets boxCount to 0.
    void clear();

    // Replaces all boxes with `boxes`, numbered 0 .. size-1; boxCount becomes their number.
    // Ends a box being drawn.
    void replace(const std::vector<RegionTwips>& boxes);

    // A right-button press at canvas point (x, y): removes the finished box under it (its
    // edges included; of boxes that overlap there, the one drawn last, which lies on top).
    // The boxes after it move down one index, so the numbering keeps no gap, and boxCount
    // goes down by one. Returns the removed index, or nullopt when no box is there or a box
    // is being drawn.
    std::optional<int> removeAt(float x, float y);

    // Whether a box is being drawn (pressed, not yet released).
    bool drawing() const { return drawing_; }
    // The finished boxes by index.
    const std::map<int, RegionTwips>& boxes() const { return boxes_; }
    // The finished boxes in index order: the regions of the set being made.
    std::vector<RegionTwips> regions() const;

  private:
    MakerState& state_;
    bool drawing_ = false;
    std::map<int, RegionTwips> boxes_;
};

} // namespace kv
