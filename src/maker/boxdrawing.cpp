#include "maker/boxdrawing.h"

#include "store/canvas.h"

#include <algorithm>
#include <limits>

namespace kv {

namespace {

float clampTo(float v, float high) {
    return std::clamp(v, 0.0f, high);
}

} // namespace

RegionTwips boxFromDrag(float x0, float y0, float x1, float y1) {
    // Only the client area inside the panel's frame can be pressed in a game.
    const float w = kPressableWidthTwips, h = kPressableHeightTwips;
    x0 = clampTo(x0, w);
    x1 = clampTo(x1, w);
    y0 = clampTo(y0, h);
    y1 = clampTo(y1, h);
    return RegionTwips{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

BoxDrawing::BoxDrawing(MakerState& state) : state_(state) {}

std::optional<int> BoxDrawing::press(Qt::MouseButton button, float x, float y) {
    if (!state_.addMode || button != Qt::LeftButton || drawing_)
        return std::nullopt;
    // boxCount is a 16-bit count; a box past its range could never be numbered.
    if (state_.boxCount < 0 || state_.boxCount == std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    drawing_ = true;
    state_.startX = x;
    state_.startY = y;
    return state_.boxCount;
}

std::optional<BoxDrawing::Change> BoxDrawing::move(Qt::MouseButtons buttons, float x, float y) {
    if (!drawing_ || !state_.addMode || buttons != Qt::LeftButton)
        return std::nullopt;
    return Change{state_.boxCount, boxFromDrag(state_.startX, state_.startY, x, y)};
}

std::optional<BoxDrawing::Release> BoxDrawing::release(Qt::MouseButton button, float x, float y) {
    if (!drawing_ || button != Qt::LeftButton)
        return std::nullopt;
    drawing_ = false;
    const int index = state_.boxCount;
    const RegionTwips box = boxFromDrag(state_.startX, state_.startY, x, y);
    // A box with no area, or too small to press reliably, marks nothing a player could
    // find: it is dropped.
    if (!state_.addMode || box.width < kMinimumBoxSideTwips || box.height < kMinimumBoxSideTwips)
        return Release{index, std::nullopt};
    boxes_[index] = box;
    ++state_.boxCount;
    return Release{index, box};
}

void BoxDrawing::clear() {
    boxes_.clear();
    drawing_ = false;
    state_.boxCount = 0;
}

void BoxDrawing::replace(const std::vector<RegionTwips>& boxes) {
    clear();
    const std::size_t count =
        std::min<std::size_t>(boxes.size(), std::numeric_limits<std::int16_t>::max());
    for (std::size_t i = 0; i < count; ++i)
        boxes_[int(i)] = boxes[i];
    state_.boxCount = std::int16_t(count);
}

std::optional<int> BoxDrawing::removeAt(float x, float y) {
    if (drawing_)
        return std::nullopt;
    std::optional<int> hit;
    for (const auto& [index, box] : boxes_)
        if (x >= box.left && x <= box.left + box.width && y >= box.top && y <= box.top + box.height)
            hit = index; // a later box lies on top
    if (!hit)
        return std::nullopt;
    // The finished boxes hold the indexes first .. boxCount-1 without gaps; close the one
    // this removal leaves.
    auto it = boxes_.find(*hit);
    for (auto next = std::next(it); next != boxes_.end(); ++it, ++next)
        it->second = next->second;
    boxes_.erase(it);
    --state_.boxCount;
    return hit;
}

std::vector<RegionTwips> BoxDrawing::regions() const {
    std::vector<RegionTwips> list;
    list.reserve(boxes_.size());
    for (const auto& [index, box] : boxes_)
        list.push_back(box);
    return list;
}

} // namespace kv
