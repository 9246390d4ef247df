/*
 * Paints scenes with Qt: a fixed background for the theme, then the scene's elements in list
 * order, later ones over earlier ones. drawElement maps an element's unit box to its place, size
 * and facing, and drawKind hands it to the function for its kind, which builds the shape from
 * small helpers for outlines, shading and simple figures. render paints the whole picture;
 * renderBackground and renderWindow split the same work so that a small rectangle can be redrawn
 * over a ready background. Shapes follow from the scene and fixed formulas, with no random
 * numbers, so equal scenes give equal pictures.
 */
#include "scenes/scene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace kv::scenes {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A thin cartoon outline in a darker shade of the fill, one device pixel wide whatever
// the element's scale.
QPen outline(const QColor& fill, double width = 1.5) {
    // The pen is cosmetic, so its width counts in device pixels: the default 1.5 stays 1.5 on an
    // element of size 30 and on one of size 200. A plain pen would go through the scale set in
    // drawElement and grow with the element.
    QPen pen(fill.darker(175), width);
    pen.setCosmetic(true);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A stroke in element units (scales with the element).
QPen stroke(const QColor& colour, double width) {
    // Not cosmetic, so a width of 5 on an element of size 60 comes out as 5 * 60 / 100 = 3 pixels
    // and keeps its proportion to the shape. The round caps reach half the width beyond both ends
    // of a line.
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Lighter at the top left, darker at the bottom right of `r`.
QBrush shade(const QColor& c, const QRectF& r) {
    // The gradient is anchored to the corners of `r` in element units, so it scales with the shape
    // and turns over with it when the element is mirrored.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, c.lighter(135));
    g.setColorAt(1, c.darker(120));
    return g;
}

// Shades a ball lit from the upper left. For radius 10 the highlight sits at (-3.5, -4) from the
// centre and the gradient reaches 13 units: the plain colour lies 6.5 units from the highlight,
// and the lower right rim, up to 15.3 units away, keeps the darkest stop.
QBrush ballShade(const QColor& c, QPointF centre, double radius) {
    QRadialGradient g(centre + QPointF(-radius * 0.35, -radius * 0.4), radius * 1.3);
    g.setColorAt(0, c.lighter(160));
    g.setColorAt(0.5, c);
    g.setColorAt(1, c.darker(140));
    return g;
}

// Sets the painter's pen and brush and leaves them set, as box, path and eye do too. Code that
// draws with `p` directly after one of these helpers has to choose its own pen and brush first.
void ellipse(QPainter& p, const QColor& c, QPointF centre, double rx, double ry) {
    p.setPen(outline(c));
    // The shading stays round and takes the longer half axis, so that it spans the whole shape. On
    // a flat ellipse the highlight can fall outside: with 38 by 9 it lies 15.2 units above the
    // centre, and the visible part runs from mid tones to dark.
    p.setBrush(ballShade(c, centre, std::max(rx, ry)));
    p.drawEllipse(centre, rx, ry);
}

void box(QPainter& p, const QColor& c, const QRectF& r, double radius = 0) {
    p.setPen(outline(c));
    p.setBrush(shade(c, r));
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
}

// The shading spans the bounding box of the curve itself, so a shape with curved sides is shaded
// over what is seen and not over the reach of its control points.
void path(QPainter& p, const QColor& c, const QPainterPath& shape) {
    p.setPen(outline(c));
    p.setBrush(shade(c, shape.boundingRect()));
    p.drawPath(shape);
}

// Joins the points in the given order and closes the shape back to the first one, so callers list
// each corner once. The order has to run round the edge; jumping across would make the sides
// cross.
void polygon(QPainter& p, const QColor& c, std::initializer_list<QPointF> points) {
    QPainterPath shape;
    bool first = true;
    for (QPointF pt : points) {
        if (first)
            shape.moveTo(pt);
        else
            shape.lineTo(pt);
        first = false;
    }
    shape.closeSubpath();
    path(p, c, shape);
}

// Builds a closed star from 2 * points corners, taking the outer and the inner radius by turns.
// The first corner is an outer one and points straight up when `turn` (in radians) is 0.
QPainterPath starPath(QPointF centre, int points, double outer, double inner, double turn = 0) {
    QPainterPath shape;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? inner : outer;
        // With y downward, -pi/2 is up and growing angles run clockwise. For 5 points the corners
        // are 36 degrees apart: outer at -90, inner at -54, outer at -18 and so on.
        const double a = turn - kPi / 2 + i * kPi / points;
        const QPointF pt = centre + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            shape.moveTo(pt);
        else
            shape.lineTo(pt);
    }
    shape.closeSubpath();
    return shape;
}

// The pupil sits a fifth of the radius to the right of the centre, so eyes look towards +x, the
// way the birds and fish face. Mirroring the element turns the gaze with it.
void eye(QPainter& p, QPointF at, double r) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(at, r, r);
    p.setBrush(QColor(30, 30, 40));
    p.drawEllipse(at + QPointF(r * 0.2, 0), r * 0.55, r * 0.55);
}

// Fixed colours for parts that don't follow the element's own `color` and `accent`. Recolouring an
// element leaves these parts as they are, and changing a value here alters several kinds at once.
const QColor kLeaf(70, 150, 60);
const QColor kWood(150, 100, 60);
const QColor kDark(50, 50, 60);
const QColor kGold(240, 190, 40);

// The elements, one function per kind. Each draws in a 100 x 100 box centred on the origin,
// y downward, with the element's colours and detail.

void flower(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    p.setPen(stroke(kLeaf.darker(110), 5));
    p.drawLine(QPointF(0, -10), QPointF(0, 50));
    ellipse(p, kLeaf, QPointF(11, 30), 11, 5);
    // Detail 0 gives 5 petals, 72 degrees apart, and other values give 8, 45 degrees apart.
    const int petals = d == 0 ? 5 : 8;
    for (int i = 0; i < petals; ++i) {
        p.save();
        p.translate(0, -18);
        p.rotate(360.0 * i / petals);
        // Petal centres lie 17 units from the head's centre. Neighbours are then about 20 units
        // apart with 5 petals and 13 with 8, so the half widths 12 and 8 make the petals overlap a
        // little in both cases.
        ellipse(p, c, QPointF(0, -17), petals == 5 ? 12 : 8, 16);
        p.restore();
    }
    // Comes after the petals to cover the place where their inner ends cross.
    ellipse(p, a, QPointF(0, -18), 10, 10);
}

void tree(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    // The trunk goes first so that the three crown ellipses hide its top; in front of them it
    // would show up to y = 0.
    box(p, kWood, QRectF(-8, 0, 16, 50), 3);
    ellipse(p, c, QPointF(-20, -4), 24, 22);
    ellipse(p, c, QPointF(20, -4), 24, 22);
    ellipse(p, c, QPointF(0, -24), 30, 26);
    if (d == 1) {
        for (QPointF f : {QPointF(-18, -6), QPointF(8, -28), QPointF(22, 0), QPointF(-6, -14),
                          QPointF(14, -14)})
            ellipse(p, a, f, 5, 5);
    }
}

void bush(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    ellipse(p, c, QPointF(-22, 18), 26, 22);
    ellipse(p, c, QPointF(22, 18), 26, 22);
    ellipse(p, c, QPointF(0, 2), 30, 28);
    if (d == 1)
        for (QPointF f : {QPointF(-20, 10), QPointF(4, -6), QPointF(24, 14), QPointF(-2, 22)})
            ellipse(p, a, f, 5, 5);
}

// The circles carry no outline, so that they melt into one shape; with the usual outline their
// overlaps would show as rings. The cloud uses `color` and reads neither accent nor detail.
void cloud(QPainter& p, const Element& e) {
    const QColor c = e.color;
    p.setPen(Qt::NoPen);
    for (auto [x, y, r] :
         {std::tuple{-24.0, 6.0, 18.0}, {2.0, -6.0, 26.0}, {28.0, 8.0, 16.0}, {12.0, 12.0, 18.0}}) {
        QRadialGradient g(QPointF(x - r * 0.3, y - r * 0.5), r * 1.4);
        g.setColorAt(0, c.lighter(110));
        g.setColorAt(1, c.darker(108));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), r, r);
    }
}

void sun(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    // 8 rays stand 45 degrees apart, 12 stand 30 degrees apart. They start 32 units out while the
    // disc ends at 26, which leaves a gap between disc and rays even with the round caps of 2.5
    // units.
    const int rays = d == 0 ? 8 : 12;
    p.setPen(stroke(c, 5));
    for (int i = 0; i < rays; ++i) {
        const double ang = 2 * kPi * i / rays;
        p.drawLine(QPointF(32 * std::cos(ang), 32 * std::sin(ang)),
                   QPointF(46 * std::cos(ang), 46 * std::sin(ang)));
    }
    ellipse(p, c, QPointF(0, 0), 26, 26);
}

void bird(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    ellipse(p, c, QPointF(-4, 6), 26, 16);
    polygon(p, c, {QPointF(-26, 4), QPointF(-46, -6), QPointF(-44, 16)});
    ellipse(p, c, QPointF(22, -10), 13, 13);
    polygon(p, kGold, {QPointF(33, -13), QPointF(46, -8), QPointF(33, -4)});
    eye(p, QPointF(25, -13), 3.5);
    // The detail chooses the pose of the wing: folded over the body with its tip at y = 20, or
    // raised above it with its tip at y = -28.
    if (d == 0)
        polygon(p, a, {QPointF(-14, 2), QPointF(10, 0), QPointF(-6, 20)});
    else
        polygon(p, a, {QPointF(-14, 2), QPointF(10, 0), QPointF(-10, -28)});
}

void butterfly(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    // `s` mirrors the wings to both sides. The upper wings meet at x = 0 and the lower ones stop 2
    // units from it; the body, drawn next and 8 units wide, covers that seam.
    for (int s : {-1, 1}) {
        ellipse(p, c, QPointF(s * 20, -12), 20, 18);
        ellipse(p, c, QPointF(s * 16, 16), 14, 13);
        if (d == 1)
            ellipse(p, a, QPointF(s * 22, -12), 7, 7);
    }
    box(p, kDark, QRectF(-4, -26, 8, 50), 4);
    p.setPen(stroke(kDark, 2));
    p.drawLine(QPointF(-2, -26), QPointF(-10, -40));
    p.drawLine(QPointF(2, -26), QPointF(10, -40));
}

void mushroom(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    box(p, QColor(240, 230, 205), QRectF(-11, -2, 22, 42), 6);
    QPainterPath cap;
    cap.moveTo(-40, 2);
    // The control points lie at y = -46 but the curve passes its top at (2 * 2 - 46 * 6) / 8 =
    // -34. The cap's lower edge at y = 2 overlaps the stalk, which begins at -2, so no gap opens
    // between them.
    cap.cubicTo(-40, -46, 40, -46, 40, 2);
    cap.closeSubpath();
    path(p, c, cap);
    if (d == 1)
        for (QPointF f : {QPointF(-20, -12), QPointF(4, -24), QPointF(22, -8)})
            ellipse(p, QColor(250, 250, 245), f, 6, 5);
}

void snail(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    QPainterPath body;
    body.moveTo(-40, 30);
    body.lineTo(30, 30);
    body.quadTo(44, 30, 42, 10);
    body.lineTo(34, 8);
    body.lineTo(28, 22);
    body.lineTo(-40, 22);
    body.closeSubpath();
    path(p, a, body);
    p.setPen(stroke(a.darker(140), 2));
    p.drawLine(QPointF(38, 10), QPointF(42, -8));
    p.drawLine(QPointF(34, 10), QPointF(32, -6));
    ellipse(p, c, QPointF(-4, 0), 28, 28);
    p.setPen(stroke(c.darker(160), 2.5));
    // Switches off the fill that the shell's ellipse left behind, so the two rings are lines
    // alone. The inner one is shifted by (2, 2), which gives the hint of a spiral.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(-4, 0), 17, 17);
    p.drawEllipse(QPointF(-2, 2), 7, 7);
}

void house(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, c, QRectF(-38, -8, 76, 56));
    // The chimney has to come before the roof, which hides its foot. It ends at y = -18, while the
    // roof edge passes x = 16 at about -32 and x = 28 at about -22, so the foot stays behind the
    // roof on both sides.
    if (d == 1)
        box(p, QColor(160, 80, 70), QRectF(16, -46, 12, 28));
    polygon(p, a, {QPointF(-46, -6), QPointF(0, -46), QPointF(46, -6)});
    box(p, kWood, QRectF(-28, 12, 20, 36), 2);
    box(p, QColor(150, 200, 235), QRectF(6, 6, 24, 20));
    p.setPen(stroke(Qt::white, 2));
    p.drawLine(QPointF(18, 6), QPointF(18, 26));
    p.drawLine(QPointF(6, 16), QPointF(30, 16));
}

void car(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    QPainterPath body;
    body.moveTo(-46, 18);
    body.lineTo(-46, 0);
    body.quadTo(-44, -6, -30, -8);
    body.lineTo(-20, -26);
    body.lineTo(14, -26);
    body.lineTo(28, -8);
    body.quadTo(46, -6, 46, 4);
    body.lineTo(46, 18);
    body.closeSubpath();
    path(p, c, body);
    box(p, QColor(170, 215, 240), QRectF(-16, -22, 13, 13), 2);
    polygon(p, QColor(170, 215, 240),
            {QPointF(1, -22), QPointF(12, -22), QPointF(21, -9), QPointF(1, -9)});
    ellipse(p, QColor(255, 235, 120), QPointF(42, 2), 3, 4);
    if (d == 1)
        box(p, a, QRectF(-44, 3, 88, 5));
    // The wheels follow the body so that they cover its lower edge, which runs at y = 18 through
    // the upper part of both wheels.
    ellipse(p, kDark, QPointF(-26, 20), 11, 11);
    ellipse(p, kDark, QPointF(26, 20), 11, 11);
    ellipse(p, QColor(190, 190, 190), QPointF(-26, 20), 4.5, 4.5);
    ellipse(p, QColor(190, 190, 190), QPointF(26, 20), 4.5, 4.5);
}

void streetLamp(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    box(p, c, QRectF(-3.5, -30, 7, 80));
    box(p, c, QRectF(-10, 44, 20, 6), 2);
    // A lit lamp changes in two ways: this soft glow, which fades to full transparency and so
    // tints whatever was painted behind it, and the warmer colour of the bulb below. The glow goes
    // before the shade and the bulb so as not to veil them.
    if (d == 1) {
        QRadialGradient glow(QPointF(0, -36), 24);
        glow.setColorAt(0, QColor(255, 240, 150, 200));
        glow.setColorAt(1, QColor(255, 240, 150, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(0, -36), 24, 24);
    }
    polygon(p, c, {QPointF(-14, -44), QPointF(14, -44), QPointF(8, -50), QPointF(-8, -50)});
    ellipse(p, d == 1 ? QColor(255, 236, 140) : QColor(200, 200, 190), QPointF(0, -37), 9, 8);
}

void trafficLight(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    box(p, kDark, QRectF(-3, 20, 6, 30));
    box(p, c, QRectF(-14, -48, 28, 70), 6);
    const QColor lamps[] = {QColor(230, 50, 40), QColor(245, 190, 40), QColor(60, 200, 80)};
    for (int i = 0; i < 3; ++i) {
        QColor lamp = lamps[i];
        // The detail is the index of the lit lamp, counted from the top: 0 red, 1 amber, 2 green.
        // The others are dimmed to a third plus 40 in each channel, so red (230, 50, 40) becomes
        // (116, 56, 53). A detail outside 0 to 2 leaves the three lamps dim.
        if (i != d)
            lamp = QColor(lamp.red() / 3 + 40, lamp.green() / 3 + 40, lamp.blue() / 3 + 40);
        ellipse(p, lamp, QPointF(0, -34 + i * 21), 8, 8);
    }
}

void hydrant(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    box(p, c, QRectF(-16, -20, 32, 62), 5);
    ellipse(p, c, QPointF(0, -22), 16, 12);
    box(p, c.darker(115), QRectF(-26, 0, 52, 10), 3);
    box(p, c.darker(120), QRectF(-20, 40, 40, 8), 2);
    ellipse(p, a, QPointF(0, -34), 5, 5);
}

void bench(QPainter& p, const Element& e) {
    const QColor c = e.color;
    // The lowest slat ends at y = 10 + 8 = 18, which is where the legs start; move one and the
    // other has to follow.
    for (double y : {-16.0, -4.0, 10.0})
        box(p, c, QRectF(-46, y, 92, 8), 2);
    box(p, kDark, QRectF(-38, 18, 6, 24));
    box(p, kDark, QRectF(32, 18, 6, 24));
}

void cat(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    QPainterPath tail;
    tail.moveTo(20, 36);
    if (d == 0)
        tail.cubicTo(44, 40, 50, 20, 40, 4);
    else
        tail.cubicTo(44, 30, 26, -10, 44, -24);
    p.setPen(stroke(c.darker(130), 7));
    // The tail is an open curve, and drawPath would fill the area between its ends with the
    // current brush. In render that could be the brush left by the background, so the fill is
    // switched off first.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);
    ellipse(p, c, QPointF(0, 20), 26, 24);
    polygon(p, c, {QPointF(-20, -24), QPointF(-16, -46), QPointF(-4, -30)});
    polygon(p, c, {QPointF(4, -30), QPointF(16, -46), QPointF(20, -24)});
    ellipse(p, c, QPointF(0, -18), 20, 17);
    eye(p, QPointF(-8, -20), 4);
    eye(p, QPointF(8, -20), 4);
    ellipse(p, a, QPointF(0, -12), 3, 2);
}

void balloon(QPainter& p, const Element& e) {
    const QColor c = e.color;
    QPainterPath string;
    string.moveTo(0, 22);
    string.cubicTo(-8, 32, 8, 40, 0, 50);
    p.setPen(stroke(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);
    ellipse(p, c, QPointF(0, -12), 24, 30);
    // The knot bridges the gap between the balloon, whose lowest point is at y = -12 + 30 = 18,
    // and the string, which starts at 22.
    polygon(p, c, {QPointF(-4, 22), QPointF(4, 22), QPointF(0, 17)});
}

// Uses `accent` for the frame and bars and never reads `color`. The glass depends on the detail
// alone: warm yellow for 1, blue grey otherwise.
void window(QPainter& p, const Element& e) {
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, a, QRectF(-40, -46, 80, 92), 3);
    const QColor glass = d == 1 ? QColor(255, 225, 130) : QColor(90, 120, 160);
    box(p, glass, QRectF(-32, -38, 64, 76));
    p.setPen(stroke(a, 5));
    p.drawLine(QPointF(0, -38), QPointF(0, 38));
    p.drawLine(QPointF(-32, 0), QPointF(32, 0));
}

void mug(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    p.setPen(stroke(c.darker(130), 7));
    p.setBrush(Qt::NoBrush);
    // The handle is a full ring reaching from x = 12 to 40. The mug's body, drawn next, ends at x
    // = 28 and hides the inner part, which leaves a handle that seems attached.
    p.drawEllipse(QPointF(26, 4), 14, 16);
    box(p, c, QRectF(-28, -28, 56, 66), 8);
    if (d == 1)
        box(p, a, QRectF(-28, -2, 56, 12));
}

void pot(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, c.darker(120), QRectF(-50, -10, 12, 8), 3);
    box(p, c.darker(120), QRectF(38, -10, 12, 8), 3);
    box(p, c, QRectF(-40, -20, 80, 56), 10);
    // Detail 0 puts the lid on, with a knob in the accent colour; otherwise the pot stands open
    // and shows its contents, and the accent is not used.
    if (d == 0) {
        ellipse(p, c.lighter(110), QPointF(0, -20), 42, 9);
        ellipse(p, a, QPointF(0, -31), 7, 5);
    } else {
        ellipse(p, QColor(120, 60, 40), QPointF(0, -20), 38, 7);
    }
}

void pan(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    box(p, kDark, QRectF(20, -8, 30, 9), 4);
    ellipse(p, c, QPointF(-8, -2), 36, 14);
    ellipse(p, c.darker(150), QPointF(-8, -4), 30, 9);
    // The egg is drawn inside the darker inner ellipse, white before yolk. The pan's accent colour
    // plays no part.
    if (d == 1) {
        ellipse(p, QColor(250, 250, 245), QPointF(-12, -4), 12, 5);
        ellipse(p, kGold, QPointF(-12, -4), 5, 3);
    }
}

void kettle(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    polygon(p, c, {QPointF(-26, 10), QPointF(-48, -16), QPointF(-44, -20), QPointF(-20, -4)});
    p.setPen(stroke(kDark, 6));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, from three o'clock and counter-clockwise as seen,
    // so 0 and 180 * 16 give the upper half of the ellipse. The other handles and the planet's
    // ring use the same units.
    p.drawArc(QRectF(-22, -46, 44, 40), 0, 180 * 16);
    ellipse(p, c, QPointF(0, 12), 32, 30);
    ellipse(p, a, QPointF(0, -18), 6, 4);
}

void apple(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    p.setPen(stroke(kWood, 4));
    p.drawLine(QPointF(0, -24), QPointF(3, -40));
    if (d == 1)
        ellipse(p, kLeaf, QPointF(14, -36), 12, 5);
    ellipse(p, c, QPointF(-11, 4), 24, 28);
    ellipse(p, c, QPointF(11, 4), 24, 28);
}

void orange(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    ellipse(p, c, QPointF(0, 4), 34, 34);
    // The dimples are plain dots, so the outline pen left by the ellipse has to go. Their uneven
    // places also let a mirrored orange be told from a plain one when it has no leaf.
    p.setPen(Qt::NoPen);
    p.setBrush(c.darker(115));
    for (QPointF f : {QPointF(-12, 8), QPointF(10, 18), QPointF(14, -6), QPointF(-4, 24)})
        p.drawEllipse(f, 1.6, 1.6);
    if (d == 1)
        ellipse(p, kLeaf, QPointF(10, -32), 13, 5);
    ellipse(p, kLeaf.darker(120), QPointF(0, -29), 4, 3);
}

void pear(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    QPainterPath pear;
    // The left side repeats the right with x negated, and the last curve returns to the start, so
    // the body is closed and even. The stalk and the leaf are what make a pear one-sided.
    pear.moveTo(0, -30);
    pear.cubicTo(16, -30, 12, -6, 26, 14);
    pear.cubicTo(40, 40, -40, 40, -26, 14);
    pear.cubicTo(-12, -6, -16, -30, 0, -30);
    path(p, c, pear);
    p.setPen(stroke(kWood, 4));
    p.drawLine(QPointF(0, -30), QPointF(8, -44));
    if (d == 1)
        ellipse(p, kLeaf, QPointF(16, -40), 10, 4);
}

void banana(QPainter& p, const Element& e) {
    const QColor c = e.color;
    QPainterPath banana;
    banana.moveTo(-44, -18);
    banana.cubicTo(-30, 30, 30, 34, 46, -8);
    banana.cubicTo(28, 14, -20, 10, -34, -22);
    banana.closeSubpath();
    path(p, c, banana);
    box(p, QColor(110, 80, 40), QRectF(-46, -26, 9, 9), 2);
}

void jar(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    QRectF glass(-30, -26, 60, 72);
    p.setPen(outline(QColor(150, 170, 180)));
    // The glass is partly transparent (alpha 180 of 255), so what lies behind the jar shows
    // through the strip between the lid and the contents. It gets a flat fill instead of the
    // shading that box applies.
    p.setBrush(QColor(225, 235, 240, 180));
    p.drawRoundedRect(glass, 10, 10);
    box(p, c, QRectF(-26, -4, 52, 46), 8);
    box(p, a, QRectF(-28, -40, 56, 16), 4);
    if (d == 1)
        box(p, QColor(250, 245, 230), QRectF(-20, 8, 40, 18), 2);
}

// Uses `accent` for the ring and fixed whites for the rest, so `color` has no effect on a plate.
void plate(QPainter& p, const Element& e) {
    const QColor a = e.accent;
    ellipse(p, QColor(248, 248, 244), QPointF(0, 0), 46, 46);
    p.setPen(stroke(a, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 38, 38);
    ellipse(p, QColor(240, 240, 234), QPointF(0, 0), 26, 26);
}

void clock(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    ellipse(p, c, QPointF(0, 0), 46, 46);
    ellipse(p, QColor(252, 250, 240), QPointF(0, 0), 38, 38);
    p.setPen(stroke(kDark, 3));
    for (int i = 0; i < 12; ++i) {
        const double ang = 2 * kPi * i / 12;
        p.drawLine(QPointF(31 * std::cos(ang), 31 * std::sin(ang)),
                   QPointF(35 * std::cos(ang), 35 * std::sin(ang)));
    }
    // The detail picks the hour: 0 is three, 1 is eight, other values eleven. An hour is 30
    // degrees, and the quarter turn taken off puts twelve at the top: three gives 90 - 90 = 0,
    // pointing right. The other hand stays upright, so the clock shows a full hour.
    const double hour = (d == 0 ? 3 : d == 1 ? 8 : 11) * 2 * kPi / 12 - kPi / 2;
    p.setPen(stroke(kDark, 5));
    p.drawLine(QPointF(0, 0), QPointF(20 * std::cos(hour), 20 * std::sin(hour)));
    p.setPen(stroke(a, 3));
    p.drawLine(QPointF(0, 0), QPointF(0, -30));
}

void bottle(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    box(p, c, QRectF(-18, -14, 36, 62), 9);
    box(p, c, QRectF(-8, -36, 16, 26), 3);
    box(p, a, QRectF(-9, -44, 18, 9), 2);
    box(p, QColor(250, 245, 230), QRectF(-18, 8, 36, 18));
}

void plantPot(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    // Five leaves fan out from the origin at -48, -24, 0, 24 and 48 degrees. Their lower ends
    // reach 4 units past the origin and are hidden by the pot and its rim, which therefore come
    // last.
    for (int i = -2; i <= 2; ++i) {
        p.save();
        p.rotate(i * 24);
        ellipse(p, kLeaf, QPointF(0, -20), 8, 24);
        p.restore();
    }
    if (d == 1)
        ellipse(p, a, QPointF(0, -44), 8, 8);
    polygon(p, c, {QPointF(-28, 0), QPointF(28, 0), QPointF(20, 46), QPointF(-20, 46)});
    box(p, c.darker(110), QRectF(-32, -4, 64, 10), 2);
}

void umbrella(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, QColor(235, 235, 230), QRectF(-2.5, -30, 5, 80));
    const int parts = d == 0 ? 4 : 6;
    for (int i = 0; i < parts; ++i) {
        // arcTo takes whole degrees, unlike drawArc, and a negative sweep runs clockwise as seen.
        // With 4 parts the slices start at 180, 135, 90 and 45 degrees and cover the upper half
        // from left to right without a gap.
        const double a0 = 180.0 - 180.0 * i / parts;
        QPainterPath slice;
        // (0, -4) is the centre of the arc's rectangle, so the slices have straight sides that
        // meet in one point above the stick.
        slice.moveTo(0, -4);
        slice.arcTo(QRectF(-48, -48, 96, 88), a0, -180.0 / parts);
        slice.closeSubpath();
        path(p, i % 2 ? a : c, slice);
    }
}

void ball(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    ellipse(p, c, QPointF(0, 0), 40, 40);
    p.save();
    QPainterPath clip;
    clip.addEllipse(QPointF(0, 0), 40, 40);
    // The band's corners at x = 40, y = 9 lie outside the circle of radius 40, so the pattern is
    // cut to the ball. The clip repeats the ellipse drawn above and has to change with it; the
    // restore below lifts it again.
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(a);
    if (d == 0) {
        p.drawRect(QRectF(-40, -9, 80, 18));
    } else {
        for (QPointF f : {QPointF(-16, -16), QPointF(16, -12), QPointF(0, 18), QPointF(-22, 14),
                          QPointF(22, 16)})
            p.drawEllipse(f, 7, 7);
    }
    p.restore();
}

void shell(QPainter& p, const Element& e) {
    const QColor c = e.color;
    QPainterPath fan;
    fan.moveTo(0, 34);
    fan.lineTo(-40, -8);
    fan.cubicTo(-30, -44, 30, -44, 40, -8);
    fan.closeSubpath();
    path(p, c, fan);
    p.setPen(stroke(c.darker(140), 2));
    // The ribs shorten towards the sides to stay under the curved top: the middle one ends at y =
    // -30, the outermost at x = 33 and y = -18.
    for (int i = -3; i <= 3; ++i)
        p.drawLine(QPointF(0, 30), QPointF(i * 11, -30 + std::abs(i) * 4));
    box(p, c.darker(110), QRectF(-10, 28, 20, 10), 3);
}

void starfish(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    path(p, c, starPath(QPointF(0, 2), 5, 46, 20));
    if (d == 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(a);
        for (int i = 0; i < 5; ++i) {
            // The same angles as the star's outer corners, around the same centre (0, 2), so one
            // spot lies on each arm. Moving the star means moving the spots.
            const double ang = -kPi / 2 + i * 2 * kPi / 5;
            p.drawEllipse(QPointF(24 * std::cos(ang), 2 + 24 * std::sin(ang)), 4, 4);
        }
    }
}

void crab(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    p.setPen(stroke(c.darker(130), 4));
    for (int s : {-1, 1})
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(s * 20, 10 + i * 6), QPointF(s * 42, 22 + i * 8));
    // The detail lowers or raises both claws. The arms end 8 units below the claw's centre, so
    // they follow this value without further change.
    const double clawY = d == 0 ? -6 : -34;
    for (int s : {-1, 1}) {
        p.setPen(stroke(c.darker(130), 5));
        p.drawLine(QPointF(s * 24, 0), QPointF(s * 36, clawY + 8));
        ellipse(p, c, QPointF(s * 38, clawY), 10, 9);
    }
    ellipse(p, c, QPointF(0, 8), 30, 20);
    eye(p, QPointF(-8, -12), 5);
    eye(p, QPointF(8, -12), 5);
}

void boat(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, kWood, QRectF(-3, -46, 5, 52));
    polygon(p, a, {QPointF(4, -44), QPointF(4, 0), QPointF(38, 0)});
    // The pennant flies to the left of the mast and the sail stands to its right, so neither hides
    // the other.
    if (d == 1)
        polygon(p, QColor(220, 60, 50), {QPointF(-2, -46), QPointF(-22, -40), QPointF(-2, -34)});
    polygon(p, c, {QPointF(-46, 6), QPointF(46, 6), QPointF(32, 28), QPointF(-34, 28)});
}

void palmTree(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    QPainterPath trunk;
    trunk.moveTo(-6, 50);
    trunk.cubicTo(-4, 20, 4, -10, 18, -30);
    trunk.lineTo(26, -26);
    trunk.cubicTo(12, -6, 8, 20, 8, 50);
    trunk.closeSubpath();
    path(p, kWood, trunk);
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.translate(22, -30);
        // The fronds turn about the crown at (22, -30), from -160 to 0 degrees in steps of 40; -90
        // would point straight up. Each ellipse is centred 22 units out with a half length of 24,
        // so their inner ends overlap by 2 units at the crown.
        p.rotate(-160 + i * 40);
        ellipse(p, c, QPointF(22, 0), 24, 7);
        p.restore();
    }
    if (d == 1) {
        ellipse(p, QColor(120, 80, 40), QPointF(16, -22), 6, 6);
        ellipse(p, QColor(120, 80, 40), QPointF(27, -22), 6, 6);
    }
}

void bucket(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    // The spade goes before the bucket, whose front hides the lower end of the handle: that ends
    // at y = -4, below the rim at -20.
    if (d == 1) {
        box(p, kWood, QRectF(10, -44, 6, 40));
        polygon(p, a, {QPointF(4, -52), QPointF(22, -52), QPointF(18, -38), QPointF(8, -38)});
    }
    polygon(p, c, {QPointF(-30, -20), QPointF(30, -20), QPointF(22, 40), QPointF(-22, 40)});
    p.setPen(stroke(c.darker(140), 3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(-30, -46, 60, 52), 0, 180 * 16);
}

void sandcastle(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    // The towers reach 2 units below the top of the base, so their feet overlap it and no
    // background shows between the parts.
    box(p, c, QRectF(-40, 0, 80, 44), 2);
    box(p, c, QRectF(-40, -24, 24, 26), 2);
    box(p, c, QRectF(16, -24, 24, 26), 2);
    box(p, c, QRectF(-12, -34, 24, 36), 2);
    box(p, c.darker(140), QRectF(-8, 22, 16, 22), 6);
    if (d == 1) {
        box(p, kDark, QRectF(-1, -54, 2, 22));
        polygon(p, a, {QPointF(1, -54), QPointF(18, -48), QPointF(1, -42)});
    }
}

void moon(QPainter& p, const Element& e) {
    const QColor c = e.color;
    QPainterPath moon;
    moon.addEllipse(QPointF(0, 0), 40, 40);
    QPainterPath bite;
    bite.addEllipse(QPointF(20, -10), 34, 34);
    // The bite's centre is about 22.4 units from the moon's. As 22.4 + 34 is more than 40, the cut
    // runs out over the edge and leaves an open crescent, 28.4 units at its thickest, with its
    // hollow to the upper right.
    path(p, c, moon.subtracted(bite));
}

void star(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    if (d == 0)
        path(p, c, starPath(QPointF(0, 0), 5, 44, 19));
    else
        path(p, c, starPath(QPointF(0, 0), 4, 46, 13));
}

void shootingStar(QPainter& p, const Element& e) {
    const QColor c = e.color;
    QLinearGradient trail(QPointF(-48, 20), QPointF(10, -4));
    // The trail starts fully transparent at its far end and thickens towards the star, so it
    // blends with the background. The star goes last and covers the trail's blunt end.
    trail.setColorAt(0, QColor(255, 255, 255, 0));
    trail.setColorAt(1, QColor(255, 250, 210, 220));
    p.setPen(Qt::NoPen);
    p.setBrush(trail);
    QPainterPath tail;
    tail.moveTo(-48, 24);
    tail.lineTo(10, -12);
    tail.lineTo(16, 2);
    tail.closeSubpath();
    p.drawPath(tail);
    path(p, c, starPath(QPointF(14, -6), 5, 18, 8));
}

void planet(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    // The ring is painted in two halves around the planet: the upper half before the ball, which
    // hides its middle, and the lower half after it, so the ring seems to pass behind and in
    // front. Both halves need the same rectangle and pen or they won't join.
    if (d == 1) {
        p.setPen(stroke(a, 5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(-48, -12, 96, 24), 0, 180 * 16);
    }
    ellipse(p, c, QPointF(0, 0), 28, 28);
    if (d == 1) {
        p.setPen(stroke(a, 5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(-48, -12, 96, 24), 180 * 16, 180 * 16);
    }
}

void owl(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    ellipse(p, c, QPointF(0, 8), 30, 38);
    polygon(p, c, {QPointF(-26, -18), QPointF(-22, -44), QPointF(-8, -26)});
    polygon(p, c, {QPointF(8, -26), QPointF(22, -44), QPointF(26, -18)});
    ellipse(p, a, QPointF(0, 18), 18, 22);
    for (int s : {-1, 1}) {
        ellipse(p, QColor(250, 240, 200), QPointF(s * 12, -12), 11, 11);
        // The detail opens or closes the eyes: round pupils for 0, a short flat line on each side
        // otherwise.
        if (d == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(kDark);
            p.drawEllipse(QPointF(s * 12, -12), 5, 5);
        } else {
            p.setPen(stroke(kDark, 3));
            p.drawLine(QPointF(s * 12 - 7, -12), QPointF(s * 12 + 7, -12));
        }
    }
    polygon(p, kGold, {QPointF(-4, -4), QPointF(4, -4), QPointF(0, 4)});
}

void rocket(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    // The flame reaches y = 56, a little outside the 100 x 100 box; elementBounds leaves room for
    // that. It goes first, so the body, which ends at y = 36, covers its upper edge.
    if (d == 1)
        polygon(p, QColor(255, 160, 40), {QPointF(-10, 34), QPointF(10, 34), QPointF(0, 56)});
    polygon(p, a, {QPointF(-14, 10), QPointF(-28, 36), QPointF(-12, 32)});
    polygon(p, a, {QPointF(14, 10), QPointF(28, 36), QPointF(12, 32)});
    QPainterPath body;
    body.moveTo(0, -48);
    body.cubicTo(22, -30, 18, 10, 14, 36);
    body.lineTo(-14, 36);
    body.cubicTo(-18, 10, -22, -30, 0, -48);
    path(p, c, body);
    ellipse(p, QColor(150, 210, 240), QPointF(0, -10), 8, 8);
}

void teddy(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    ellipse(p, c, QPointF(-26, -34), 10, 10);
    ellipse(p, c, QPointF(26, -34), 10, 10);
    ellipse(p, c, QPointF(0, 22), 28, 26);
    // The head follows the body so that it overlaps the shoulders, and the ears come before it so
    // that their lower parts vanish behind it.
    ellipse(p, c, QPointF(0, -18), 24, 22);
    ellipse(p, c.lighter(130), QPointF(0, -10), 10, 8);
    ellipse(p, kDark, QPointF(0, -14), 3.5, 3);
    eye(p, QPointF(-9, -24), 3.5);
    eye(p, QPointF(9, -24), 3.5);
    ellipse(p, c, QPointF(-20, 42), 10, 8);
    ellipse(p, c, QPointF(20, 42), 10, 8);
    if (d == 1) {
        polygon(p, a, {QPointF(0, 4), QPointF(-14, -2), QPointF(-14, 10)});
        polygon(p, a, {QPointF(0, 4), QPointF(14, -2), QPointF(14, 10)});
    }
}

void block(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    // The lid and the side are the front's edges shifted by 16 units right and up. The lighter and
    // darker tones make the cube look lit from above on the left.
    polygon(p, c.lighter(120),
            {QPointF(-36, -24), QPointF(-20, -40), QPointF(40, -40), QPointF(24, -24)});
    polygon(p, c.darker(120),
            {QPointF(24, -24), QPointF(40, -40), QPointF(40, 24), QPointF(24, 40)});
    box(p, c, QRectF(-36, -24, 60, 64));
    if (d == 0)
        ellipse(p, a, QPointF(-6, 8), 14, 14);
    else
        polygon(p, a, {QPointF(-6, -8), QPointF(10, 22), QPointF(-22, 22)});
}

void robot(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    if (d == 1) {
        box(p, kDark, QRectF(-1.5, -50, 3, 14));
        ellipse(p, QColor(230, 60, 50), QPointF(0, -50), 5, 5);
    }
    box(p, c, QRectF(-20, -38, 40, 30), 5);
    eye(p, QPointF(-8, -24), 5);
    eye(p, QPointF(8, -24), 5);
    box(p, c.darker(110), QRectF(-28, -6, 56, 40), 4);
    box(p, a, QRectF(-12, 4, 24, 14), 2);
    box(p, c.darker(125), QRectF(-22, 34, 14, 14), 2);
    box(p, c.darker(125), QRectF(8, 34, 14, 14), 2);
}

void duck(QPainter& p, const Element& e) {
    const QColor c = e.color;
    // The accent colours just the beak; the wing below is a darker tone of the body and changes
    // with `color`.
    const QColor a = e.accent;
    ellipse(p, c, QPointF(-6, 16), 36, 24);
    polygon(p, c, {QPointF(-40, 6), QPointF(-50, -6), QPointF(-30, 2)});
    ellipse(p, c, QPointF(16, -18), 18, 18);
    polygon(p, a, {QPointF(30, -20), QPointF(48, -14), QPointF(30, -8)});
    eye(p, QPointF(20, -22), 3.5);
    ellipse(p, c.darker(110), QPointF(-8, 12), 16, 9);
}

void top(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    box(p, kWood, QRectF(-4, -46, 8, 16), 2);
    QPainterPath top;
    top.moveTo(-40, -20);
    top.lineTo(40, -20);
    top.lineTo(0, 44);
    top.closeSubpath();
    path(p, c, top);
    p.save();
    p.setClipPath(top);
    p.setPen(Qt::NoPen);
    p.setBrush(a);
    p.drawRect(QRectF(-40, -6, 80, 10));
    p.drawRect(QRectF(-40, 14, 80, 8));
    // The clip has to end before the upper disc is drawn. That disc reaches y = -30, while the
    // clipped shape starts at -20, so its upper part would be cut away.
    p.restore();
    ellipse(p, c.lighter(115), QPointF(0, -22), 40, 8);
}

void drum(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, c, QRectF(-38, -20, 76, 50));
    p.setPen(stroke(kGold, 2.5));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(-38 + i * 19, -18), QPointF(-28 + i * 19, 28));
    // The two rims are drawn after the cords and cover their ends at y = -18 and 28.
    ellipse(p, QColor(245, 240, 225), QPointF(0, -20), 38, 10);
    ellipse(p, a, QPointF(0, 30), 38, 9);
    if (d == 1) {
        p.setPen(stroke(kWood, 4));
        p.drawLine(QPointF(-30, -46), QPointF(-6, -22));
        p.drawLine(QPointF(30, -46), QPointF(6, -22));
    }
}

void book(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, c, QRectF(-16, -46, 32, 92), 2);
    box(p, c.lighter(130), QRectF(-16, -38, 32, 4));
    box(p, c.lighter(130), QRectF(-16, 34, 32, 4));
    // The label band is the one part that uses `accent`, so a book without it looks the same in
    // whatever accent colour it has.
    if (d == 1)
        box(p, a, QRectF(-16, -10, 32, 16));
}

void train(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, c, QRectF(-44, -14, 60, 34), 3);
    box(p, c.darker(115), QRectF(6, -40, 38, 60), 3);
    box(p, QColor(170, 215, 240), QRectF(14, -32, 22, 16), 2);
    box(p, kDark, QRectF(-34, -34, 12, 20), 2);
    if (d == 1)
        ellipse(p, QColor(225, 225, 225), QPointF(-28, -42), 10, 7);
    box(p, a, QRectF(-46, 14, 92, 6));
    for (double x : {-30.0, -6.0, 26.0})
        ellipse(p, kDark, QPointF(x, 26), 10, 10);
}

void fish(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    polygon(p, c, {QPointF(-28, 0), QPointF(-48, -20), QPointF(-46, 20)});
    ellipse(p, c, QPointF(2, 0), 34, 22);
    polygon(p, c.darker(110), {QPointF(-6, -20), QPointF(12, -34), QPointF(14, -18)});
    if (d == 1) {
        // The stripes are taller than the body and are cut to it. The clip repeats the body's
        // ellipse and has to match it; it is lifted before the eye is drawn.
        p.save();
        QPainterPath clip;
        clip.addEllipse(QPointF(2, 0), 34, 22);
        p.setClipPath(clip);
        p.setPen(Qt::NoPen);
        p.setBrush(a);
        p.drawRect(QRectF(-14, -24, 8, 48));
        p.drawRect(QRectF(4, -24, 8, 48));
        p.restore();
    }
    eye(p, QPointF(22, -5), 5);
}

// Ignores the element's colours and detail. The fill and the rim are partly transparent, so
// elements earlier in the scene's list stay visible through a bubble.
void bubble(QPainter& p, const Element&) {
    QRadialGradient g(QPointF(-14, -16), 50);
    g.setColorAt(0, QColor(255, 255, 255, 170));
    g.setColorAt(1, QColor(200, 235, 255, 50));
    p.setPen(stroke(QColor(235, 250, 255, 220), 3));
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), 40, 40);
}

void seaweed(QPainter& p, const Element& e) {
    const QColor c = e.color;
    for (int i = -1; i <= 1; ++i) {
        QPainterPath strand;
        strand.moveTo(i * 14 - 5, 50);
        // Each strand goes up one side and comes down the other, with a foot 10 units wide. The
        // middle tip is at y = -46 and the outer two at -34.
        strand.cubicTo(i * 14 - 24, 20, i * 14 + 20, -10, i * 14 + 4, -46 + std::abs(i) * 12);
        strand.cubicTo(i * 14 + 26, -10, i * 14 - 10, 20, i * 14 + 5, 50);
        path(p, c, strand);
    }
}

void rock(QPainter& p, const Element& e) {
    const QColor c = e.color;
    QPainterPath rock;
    rock.moveTo(-46, 30);
    rock.cubicTo(-44, -10, -20, -30, 4, -28);
    rock.cubicTo(30, -26, 46, 0, 46, 30);
    rock.closeSubpath();
    path(p, c, rock);
}

void chest(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, c, QRectF(-40, -6, 80, 44), 3);
    // The open chest draws the gold before the raised lid; the closed one has a domed lid and no
    // gold. The lock comes after both, since it lies across the joint at y = -6.
    if (d == 1) {
        ellipse(p, kGold, QPointF(0, -8), 34, 8);
        polygon(p, c.darker(110),
                {QPointF(-40, -8), QPointF(40, -8), QPointF(34, -40), QPointF(-34, -40)});
    } else {
        QPainterPath lid;
        lid.moveTo(-40, -6);
        lid.cubicTo(-40, -34, 40, -34, 40, -6);
        lid.closeSubpath();
        path(p, c.darker(105), lid);
    }
    box(p, a, QRectF(-6, -12, 12, 14), 2);
    box(p, a, QRectF(-40, 24, 80, 5));
}

void jellyfish(QPainter& p, const Element& e) {
    const QColor c = e.color;
    p.setPen(stroke(c.darker(110), 3));
    p.setBrush(Qt::NoBrush);
    for (int i = -2; i <= 2; ++i) {
        QPainterPath t;
        t.moveTo(i * 9, 0);
        t.cubicTo(i * 9 + 8, 16, i * 9 - 8, 30, i * 9 + 2, 46);
        p.drawPath(t);
    }
    QPainterPath dome;
    dome.moveTo(-34, 2);
    dome.cubicTo(-34, -50, 34, -50, 34, 2);
    dome.closeSubpath();
    // Set by hand instead of through path, because the dome has a flat, partly transparent fill
    // (alpha 210). The tentacles drawn before it start at y = 0, inside the dome, and show through
    // faintly.
    p.setPen(outline(c));
    QColor fill = c;
    fill.setAlpha(210);
    p.setBrush(fill);
    p.drawPath(dome);
}

void carrot(QPainter& p, const Element& e) {
    const QColor c = e.color;
    for (int i = -1; i <= 1; ++i) {
        p.save();
        p.translate(-30, -26);
        // The three leaves point at -70, -45 and -20 degrees from upright, away from the root,
        // which runs down to the right and covers their lower ends.
        p.rotate(-45 + i * 25);
        ellipse(p, kLeaf, QPointF(0, -14), 5, 14);
        p.restore();
    }
    QPainterPath carrot;
    carrot.moveTo(-40, -20);
    carrot.quadTo(-26, -40, -18, -30);
    carrot.lineTo(44, 40);
    carrot.closeSubpath();
    path(p, c, carrot);
}

void eggplant(QPainter& p, const Element& e) {
    const QColor c = e.color;
    QPainterPath body;
    body.moveTo(-30, -30);
    body.cubicTo(-10, -40, 0, -10, 30, 10);
    body.cubicTo(50, 30, 30, 50, 10, 40);
    body.cubicTo(-10, 30, -40, 0, -30, -30);
    // The last curve ends at the first point, so the outline is closed without closeSubpath.
    path(p, c, body);
    polygon(p, kLeaf, {QPointF(-36, -26), QPointF(-22, -40), QPointF(-16, -24), QPointF(-30, -16)});
    box(p, kLeaf.darker(120), QRectF(-44, -42, 12, 6), 2);
}

void grapes(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    p.setPen(stroke(kWood, 4));
    p.drawLine(QPointF(0, -34), QPointF(4, -48));
    // Listed from the top row down, so lower grapes overlap the ones above them. The single one at
    // y = 40 forms the tip of the bunch.
    for (auto [x, y] : {std::pair{-18.0, -24.0},
                        {0.0, -26.0},
                        {18.0, -24.0},
                        {-10.0, -8.0},
                        {10.0, -8.0},
                        {-20.0, 8.0},
                        {0.0, 8.0},
                        {20.0, 8.0},
                        {-10.0, 24.0},
                        {10.0, 24.0},
                        {0.0, 40.0}})
        ellipse(p, c, QPointF(x, y), 10, 10);
    if (d == 1)
        ellipse(p, kLeaf, QPointF(18, -40), 14, 6);
}

void watermelon(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const int d = e.detail;
    QPainterPath rind;
    rind.moveTo(-46, -10);
    // From 180 degrees on through 180 more, the arc runs from the left end through the bottom to
    // the right end. Rind and flesh share the centre (0, -10) with radii 46 and 40, which leaves a
    // green rim 6 units wide.
    rind.arcTo(QRectF(-46, -56, 92, 92), 180, 180);
    rind.closeSubpath();
    path(p, kLeaf, rind);
    QPainterPath flesh;
    flesh.moveTo(-40, -10);
    flesh.arcTo(QRectF(-40, -50, 80, 80), 180, 180);
    flesh.closeSubpath();
    path(p, c, flesh);
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    const int seeds = d == 0 ? 3 : 6;
    // Dividing by seeds - 1 puts the first seed at x = -24 and the last at 24: three seeds stand
    // at -24, 0 and 24, six stand 9.6 apart. The count must stay above 1 or the division breaks
    // down. Their heights alternate between y = 2 and 10.
    for (int i = 0; i < seeds; ++i)
        p.drawEllipse(QPointF(-24 + 48.0 * i / (seeds - 1), 2 + (i % 2) * 8), 2.5, 3.5);
}

void lantern(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    box(p, kDark, QRectF(-1.5, -50, 3, 12));
    box(p, kGold, QRectF(-14, -40, 28, 6), 2);
    ellipse(p, c, QPointF(0, -6), 30, 28);
    box(p, kGold, QRectF(-14, 22, 28, 6), 2);
    // The inner ellipse is as tall as the lantern's body but narrower, so it reads as ribs. It
    // needs the empty brush to leave the shading visible.
    p.setPen(stroke(c.darker(130), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, -6), 14, 28);
    if (d == 1) {
        p.setPen(stroke(a, 3));
        for (int i = -2; i <= 2; ++i)
            p.drawLine(QPointF(i * 3, 28), QPointF(i * 4, 50));
    }
}

void basket(QPainter& p, const Element& e) {
    const QColor c = e.color;
    const QColor a = e.accent;
    const int d = e.detail;
    p.setPen(stroke(c.darker(130), 5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(-30, -44, 60, 60), 0, 180 * 16);
    polygon(p, c, {QPointF(-44, -12), QPointF(44, -12), QPointF(34, 36), QPointF(-34, 36)});
    p.setPen(stroke(c.darker(135), 2));
    // The sides of the basket move in by 10 units over a height of 48, which is 2.5 for each step
    // of 12, so the weave lines end exactly on the slanted sides.
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(-44 + i * 2.5, -12 + i * 12), QPointF(44 - i * 2.5, -12 + i * 12));
    if (d == 1)
        for (double x : {-22.0, 0.0, 22.0})
            ellipse(p, a, QPointF(x, -16), 12, 12);
}

// Draws `e` by its kind, in the 100 x 100 box.
void drawKind(QPainter& p, const Element& e) {
    // There is no default case, so a compiler with switch warnings on can point out a kind that
    // lacks one. At run time such a kind would draw nothing.
    switch (e.kind) {
    case Kind::Flower:
        flower(p, e);
        break;
    case Kind::Tree:
        tree(p, e);
        break;
    case Kind::Bush:
        bush(p, e);
        break;
    case Kind::Cloud:
        cloud(p, e);
        break;
    case Kind::Sun:
        sun(p, e);
        break;
    case Kind::Bird:
        bird(p, e);
        break;
    case Kind::Butterfly:
        butterfly(p, e);
        break;
    case Kind::Mushroom:
        mushroom(p, e);
        break;
    case Kind::Snail:
        snail(p, e);
        break;
    case Kind::House:
        house(p, e);
        break;
    case Kind::Car:
        car(p, e);
        break;
    case Kind::StreetLamp:
        streetLamp(p, e);
        break;
    case Kind::TrafficLight:
        trafficLight(p, e);
        break;
    case Kind::Hydrant:
        hydrant(p, e);
        break;
    case Kind::Bench:
        bench(p, e);
        break;
    case Kind::Cat:
        cat(p, e);
        break;
    case Kind::Balloon:
        balloon(p, e);
        break;
    case Kind::Window:
        window(p, e);
        break;
    case Kind::Mug:
        mug(p, e);
        break;
    case Kind::Pot:
        pot(p, e);
        break;
    case Kind::Pan:
        pan(p, e);
        break;
    case Kind::Kettle:
        kettle(p, e);
        break;
    case Kind::Apple:
        apple(p, e);
        break;
    case Kind::Orange:
        orange(p, e);
        break;
    case Kind::Pear:
        pear(p, e);
        break;
    case Kind::Banana:
        banana(p, e);
        break;
    case Kind::Jar:
        jar(p, e);
        break;
    case Kind::Plate:
        plate(p, e);
        break;
    case Kind::Clock:
        clock(p, e);
        break;
    case Kind::Bottle:
        bottle(p, e);
        break;
    case Kind::PlantPot:
        plantPot(p, e);
        break;
    case Kind::Umbrella:
        umbrella(p, e);
        break;
    case Kind::Ball:
        ball(p, e);
        break;
    case Kind::Shell:
        shell(p, e);
        break;
    case Kind::Starfish:
        starfish(p, e);
        break;
    case Kind::Crab:
        crab(p, e);
        break;
    case Kind::Boat:
        boat(p, e);
        break;
    case Kind::PalmTree:
        palmTree(p, e);
        break;
    case Kind::Bucket:
        bucket(p, e);
        break;
    case Kind::Sandcastle:
        sandcastle(p, e);
        break;
    case Kind::Moon:
        moon(p, e);
        break;
    case Kind::Star:
        star(p, e);
        break;
    case Kind::ShootingStar:
        shootingStar(p, e);
        break;
    case Kind::Planet:
        planet(p, e);
        break;
    case Kind::Owl:
        owl(p, e);
        break;
    case Kind::Rocket:
        rocket(p, e);
        break;
    case Kind::Teddy:
        teddy(p, e);
        break;
    case Kind::Block:
        block(p, e);
        break;
    case Kind::Robot:
        robot(p, e);
        break;
    case Kind::Duck:
        duck(p, e);
        break;
    case Kind::Top:
        top(p, e);
        break;
    case Kind::Drum:
        drum(p, e);
        break;
    case Kind::Book:
        book(p, e);
        break;
    case Kind::Train:
        train(p, e);
        break;
    case Kind::Fish:
        fish(p, e);
        break;
    case Kind::Bubble:
        bubble(p, e);
        break;
    case Kind::Seaweed:
        seaweed(p, e);
        break;
    case Kind::Rock:
        rock(p, e);
        break;
    case Kind::Chest:
        chest(p, e);
        break;
    case Kind::Jellyfish:
        jellyfish(p, e);
        break;
    case Kind::Carrot:
        carrot(p, e);
        break;
    case Kind::Eggplant:
        eggplant(p, e);
        break;
    case Kind::Grapes:
        grapes(p, e);
        break;
    case Kind::Watermelon:
        watermelon(p, e);
        break;
    case Kind::Lantern:
        lantern(p, e);
        break;
    case Kind::Basket:
        basket(p, e);
        break;
    }
}

} // namespace

// Tells which kinds have a shape that changes plainly when mirrored. The shading also turns over
// with a mirrored element, but a kind such as Sun still counts as symmetric here. The list is kept
// by hand: check it when a drawing function changes.
bool isAsymmetric(Kind kind) {
    switch (kind) {
    case Kind::Cloud:
    case Kind::Bird:
    case Kind::Snail:
    case Kind::House:
    case Kind::Car:
    case Kind::Cat:
    case Kind::Mug:
    case Kind::Pan:
    case Kind::Kettle:
    case Kind::Pear:
    case Kind::Banana:
    case Kind::Boat:
    case Kind::PalmTree:
    case Kind::Bucket:
    case Kind::Moon:
    case Kind::ShootingStar:
    case Kind::Duck:
    case Kind::Train:
    case Kind::Fish:
    case Kind::Carrot:
    case Kind::Eggplant:
    case Kind::Orange:
    case Kind::Apple:
    case Kind::Grapes:
    case Kind::Block:
        return true;
    // A new kind lands here and counts as symmetric until it is added above.
    default:
        return false;
    }
}

// The number of detail values a kind can take, counted from 0. It has to agree with what the
// drawing function does with `e.detail`; nothing ties the two together but this list.
int detailVariants(Kind kind) {
    switch (kind) {
    case Kind::Clock:
    case Kind::TrafficLight:
        // The clock has three hours and the traffic light three lamps, for details 0, 1 and 2.
        return 3;
    case Kind::Cloud:
    case Kind::Snail:
    case Kind::Hydrant:
    case Kind::Bench:
    case Kind::Balloon:
    case Kind::Banana:
    case Kind::Plate:
    case Kind::Bottle:
    case Kind::Shell:
    case Kind::Moon:
    case Kind::ShootingStar:
    case Kind::Duck:
    case Kind::Top:
    case Kind::Bubble:
    case Kind::Seaweed:
    case Kind::Rock:
    case Kind::Jellyfish:
    case Kind::Carrot:
    case Kind::Eggplant:
        // The drawing functions of the kinds listed here don't read the detail, so there is
        // nothing to switch to.
        return 1;
    default:
        return 2;
    }
}

// `pos` is the centre of the element and `size` the length in pixels that 100 units take. With
// size 60 at (200, 300), the unit point (50, 0) lands at (230, 300), or at (170, 300) when
// mirrored.
void drawElement(QPainter& painter, const Element& e) {
    if (!e.visible)
        return;
    // Saved and restored around the drawing, so the transform, pen, brush and clip of one element
    // don't leak into the next.
    painter.save();
    // The order counts: the move comes first, so that scaling and mirroring act about the
    // element's own centre and not about the picture's corner.
    painter.translate(e.pos);
    painter.scale(e.size / 100.0, e.size / 100.0);
    if (e.mirrored)
        painter.scale(-1, 1);
    drawKind(painter, e);
    painter.restore();
}

// Paints the fixed scenery of `theme`, mostly in fractions of the size, with some widths and steps
// in plain pixels. The variation comes from the loop counters, so two pictures of the same theme
// and size get the same background. The pen and brush used last stay set on return.
void drawBackground(QPainter& p, Theme theme, QSize size) {
    const double w = size.width();
    const double h = size.height();
    // Fills a band across the full width, shaded from `top` to `bottom`. It uses fillRect, which
    // leaves the current pen and brush alone, so it can be called between other drawing steps.
    auto vertical = [&](double top, double bottom, QColor from, QColor to) {
        QLinearGradient g(0, top, 0, bottom);
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(QRectF(0, top, w, bottom - top), g);
    };
    p.setPen(Qt::NoPen);
    switch (theme) {
    case Theme::Garden: {
        vertical(0, h * 0.55, QColor(120, 190, 245), QColor(215, 238, 255));
        QPainterPath hills;
        // The hill line stays at or above 0.52 of the height while the sky runs down to 0.55, so
        // the two overlap and no white shows between them.
        hills.moveTo(0, h * 0.52);
        hills.cubicTo(w * 0.3, h * 0.40, w * 0.6, h * 0.58, w, h * 0.46);
        hills.lineTo(w, h);
        hills.lineTo(0, h);
        hills.closeSubpath();
        QLinearGradient grass(0, h * 0.45, 0, h);
        grass.setColorAt(0, QColor(140, 200, 90));
        grass.setColorAt(1, QColor(70, 150, 60));
        p.setBrush(grass);
        p.drawPath(hills);
        // A picket fence along the far edge of the lawn.
        p.setBrush(QColor(245, 240, 225));
        p.setPen(QPen(QColor(170, 160, 140), 1.5));
        p.drawRect(QRectF(0, h * 0.515, w, 10));
        // Pickets are 16 pixels wide and 34 apart, which leaves gaps of 18. The last one may be
        // cut off by the picture's edge.
        for (double x = 6; x < w; x += 34) {
            QPainterPath picket;
            picket.moveTo(x, h * 0.58);
            picket.lineTo(x, h * 0.49);
            picket.lineTo(x + 8, h * 0.475);
            picket.lineTo(x + 16, h * 0.49);
            picket.lineTo(x + 16, h * 0.58);
            picket.closeSubpath();
            p.drawPath(picket);
        }
        // A gravel path curving to the front.
        QPainterPath walk;
        walk.moveTo(w * 0.42, h * 0.6);
        walk.cubicTo(w * 0.30, h * 0.75, w * 0.62, h * 0.82, w * 0.48, h);
        walk.lineTo(w * 0.70, h);
        walk.cubicTo(w * 0.80, h * 0.80, w * 0.44, h * 0.74, w * 0.50, h * 0.6);
        walk.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(215, 195, 160));
        p.drawPath(walk);
        break;
    }
    case Theme::Street: {
        vertical(0, h * 0.62, QColor(140, 195, 235), QColor(230, 240, 250));
        const QColor fronts[] = {QColor(205, 160, 140), QColor(180, 190, 205),
                                 QColor(225, 205, 160), QColor(170, 200, 175),
                                 QColor(210, 180, 200)};
        double x = 0;
        for (int i = 0; x < w; ++i) {
            // Widths and heights look irregular but are fixed: the first houses are 150, 187, 164
            // and 201 wide, and their tops lie at 0.12, 0.27, 0.22 and 0.17 of the height. In a
            // picture 800 wide the fifth house starts at 726 and runs over the right edge.
            const double bw = 150 + (i * 37) % 60;
            const double top = h * (0.12 + 0.05 * ((i * 3) % 4));
            p.setBrush(fronts[i % 5]);
            p.setPen(QPen(fronts[i % 5].darker(140), 1.5));
            p.drawRect(QRectF(x, top, bw, h * 0.62 - top));
            x += bw + 6;
        }
        // The pavement and the road come after the houses and start exactly where these end, at
        // 0.62 of the height.
        vertical(h * 0.62, h * 0.70, QColor(200, 195, 185), QColor(180, 175, 165));
        vertical(h * 0.70, h, QColor(95, 95, 105), QColor(70, 70, 80));
        p.setBrush(QColor(240, 240, 235));
        for (double mx = 10; mx < w; mx += 110)
            p.drawRect(QRectF(mx, h * 0.85, 60, 8));
        break;
    }
    case Theme::Kitchen: {
        vertical(0, h * 0.62, QColor(250, 244, 228), QColor(238, 226, 200));
        p.setPen(QPen(QColor(220, 205, 175), 1.5));
        for (double y = 40; y < h * 0.62; y += 56)
            p.drawLine(QPointF(0, y), QPointF(w, y));
        for (double x = 30; x < w; x += 56)
            p.drawLine(QPointF(x, 0), QPointF(x, h * 0.62));
        // Shelf.
        p.setPen(QPen(QColor(120, 80, 50), 1.5));
        p.setBrush(QColor(175, 125, 80));
        p.drawRect(QRectF(w * 0.04, h * 0.30, w * 0.92, 14));
        // Counter and cupboards.
        p.setBrush(QColor(120, 130, 140));
        p.drawRect(QRectF(0, h * 0.62, w, 22));
        vertical(h * 0.62 + 22, h, QColor(160, 200, 190), QColor(130, 175, 165));
        p.setPen(QPen(QColor(90, 130, 120), 2));
        // Four doors, each 10 pixels in from the sides of its quarter. They start at 0.62 h + 36
        // and are 0.38 h - 50 high, so they end 14 pixels above the lower edge at whatever height.
        for (double x = 0; x < w; x += w / 4)
            p.drawRect(QRectF(x + 10, h * 0.62 + 36, w / 4 - 20, h * 0.38 - 50));
        break;
    }
    case Theme::Beach: {
        vertical(0, h * 0.42, QColor(100, 180, 240), QColor(200, 232, 250));
        vertical(h * 0.42, h * 0.60, QColor(40, 130, 190), QColor(90, 190, 210));
        QPainterPath sand;
        sand.moveTo(0, h * 0.60);
        // Each piece is an eighth of the width and bends the other way than the one before. Nine
        // pieces are drawn, so the last one ends beyond the right edge before the outline turns
        // down to the corner.
        for (int i = 0; i <= 8; ++i)
            sand.quadTo(w * (i + 0.5) / 8, h * (i % 2 ? 0.585 : 0.615), w * (i + 1) / 8, h * 0.60);
        sand.lineTo(w, h);
        sand.lineTo(0, h);
        sand.closeSubpath();
        QLinearGradient g(0, h * 0.6, 0, h);
        g.setColorAt(0, QColor(245, 225, 170));
        g.setColorAt(1, QColor(225, 195, 135));
        p.setBrush(g);
        p.drawPath(sand);
        break;
    }
    case Theme::NightSky: {
        vertical(0, h * 0.8, QColor(15, 20, 60), QColor(60, 60, 120));
        p.setBrush(QColor(255, 255, 255, 120));
        for (int i = 0; i < 60; ++i) {
            // The steps wrap around at the width and at 0.7 of the height, which scatters the 60
            // dots without random numbers and keeps them in the upper part of the sky. Both sizes
            // must be above 0 for fmod to give a position.
            const double sx = std::fmod(i * 137.5, w);
            const double sy = std::fmod(i * 91.3, h * 0.7);
            p.drawEllipse(QPointF(sx, sy), 1.3, 1.3);
        }
        QPainterPath hills;
        hills.moveTo(0, h * 0.80);
        hills.cubicTo(w * 0.25, h * 0.70, w * 0.55, h * 0.86, w, h * 0.74);
        hills.lineTo(w, h);
        hills.lineTo(0, h);
        hills.closeSubpath();
        p.setBrush(QColor(25, 45, 40));
        p.drawPath(hills);
        break;
    }
    case Theme::ToyShelf: {
        vertical(0, h, QColor(250, 232, 220), QColor(240, 215, 200));
        p.setBrush(QColor(255, 255, 255, 70));
        for (double x = 0; x < w; x += 60)
            p.drawRect(QRectF(x, 0, 24, h));
        // Three planks, 20 pixels thick. The gradient is built anew for each one because its
        // coordinates are those of the picture, not of the plank.
        for (double y : {h * 0.32, h * 0.64, h * 0.955}) {
            p.setPen(QPen(QColor(110, 70, 40), 1.5));
            QLinearGradient plank(0, y, 0, y + 20);
            plank.setColorAt(0, QColor(190, 135, 85));
            plank.setColorAt(1, QColor(150, 100, 60));
            p.setBrush(plank);
            p.drawRect(QRectF(0, y, w, 20));
        }
        break;
    }
    case Theme::Aquarium: {
        vertical(0, h * 0.82, QColor(40, 150, 200), QColor(15, 70, 130));
        p.setBrush(QColor(255, 255, 255, 22));
        for (int i = 0; i < 4; ++i) {
            QPainterPath ray;
            // The rays are 0.25 of the width apart at the surface but 0.22 at the bottom, so each
            // leans a little further to the left than the one before.
            ray.moveTo(w * (0.1 + i * 0.25), 0);
            ray.lineTo(w * (0.18 + i * 0.25), 0);
            ray.lineTo(w * (0.05 + i * 0.22), h * 0.8);
            ray.lineTo(w * (-0.02 + i * 0.22), h * 0.8);
            ray.closeSubpath();
            p.drawPath(ray);
        }
        QPainterPath sand;
        sand.moveTo(0, h * 0.84);
        sand.cubicTo(w * 0.3, h * 0.78, w * 0.6, h * 0.88, w, h * 0.80);
        sand.lineTo(w, h);
        sand.lineTo(0, h);
        sand.closeSubpath();
        QLinearGradient g(0, h * 0.8, 0, h);
        g.setColorAt(0, QColor(230, 210, 160));
        g.setColorAt(1, QColor(195, 170, 120));
        p.setBrush(g);
        p.drawPath(sand);
        // Without the empty brush the frame's rectangle would paint over the whole tank. Its pen
        // is 12 wide and centred 6 pixels in, so the frame covers exactly the outer 12 pixels.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 50, 60), 12));
        p.drawRect(QRectF(6, 6, w - 12, h - 12));
        break;
    }
    case Theme::Market: {
        vertical(0, h * 0.5, QColor(255, 210, 150), QColor(255, 240, 210));
        vertical(h * 0.5, h, QColor(200, 185, 160), QColor(170, 150, 125));
        // Two stalls with striped awnings and tables.
        for (int s = 0; s < 2; ++s) {
            // Each stall takes half of the width, less 10 pixels on both sides.
            const double x0 = s * w / 2 + 10;
            const double sw = w / 2 - 20;
            p.setPen(QPen(QColor(110, 80, 50), 1.5));
            p.setBrush(QColor(150, 105, 65));
            p.drawRect(QRectF(x0 + 6, h * 0.12, 10, h * 0.5));
            p.drawRect(QRectF(x0 + sw - 16, h * 0.12, 10, h * 0.5));
            for (int i = 0; i < 8; ++i) {
                // Odd stripes are off-white; even ones are red on the left stall and blue on the
                // right.
                p.setBrush(i % 2 ? QColor(250, 250, 245)
                                 : (s ? QColor(60, 140, 200) : QColor(220, 70, 60)));
                QPainterPath stripe;
                const double sx = x0 + sw * i / 8;
                stripe.moveTo(sx, h * 0.06);
                stripe.lineTo(sx + sw / 8, h * 0.06);
                stripe.lineTo(sx + sw / 8, h * 0.14);
                // The control point at 0.17 makes the lower edge hang down to (0.14 + 2 * 0.17 +
                // 0.14) / 4 = 0.155 of the height in the middle of the stripe.
                stripe.quadTo(sx + sw / 16, h * 0.17, sx, h * 0.14);
                stripe.closeSubpath();
                p.drawPath(stripe);
            }
            QLinearGradient table(0, h * 0.56, 0, h * 0.66);
            table.setColorAt(0, QColor(185, 135, 85));
            table.setColorAt(1, QColor(140, 95, 55));
            p.setBrush(table);
            // The table top goes after the posts, which end at 0.62 of the height, and covers
            // their feet.
            p.drawRect(QRectF(x0, h * 0.58, sw, h * 0.08));
            p.setBrush(QColor(130, 90, 55));
            p.drawRect(QRectF(x0 + 10, h * 0.66, 14, h * 0.26));
            p.drawRect(QRectF(x0 + sw - 24, h * 0.66, 14, h * 0.26));
        }
        break;
    }
    }
}

// A square of twice the size around the centre: an element of size 60 at (200, 300) gets 140 to
// 260 by 240 to 360, although its unit box covers just 170 to 230 by 270 to 330. The margin takes
// in parts that leave the box, such as the rocket's flame, and the width of the outlines.
QRectF elementBounds(const Element& e) {
    return QRectF(e.pos - QPointF(e.size, e.size), QSizeF(2 * e.size, 2 * e.size));
}

// Gives the full-size background that renderWindow expects, painted with the same format and hints
// as render so that the pixels agree.
QImage renderBackground(const Scene& scene) {
    QImage image(scene.size, QImage::Format_RGB32);
    // A new QImage holds undefined memory, so it is filled before anything is painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter, scene.theme, scene.size);
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return image;
}

// Redraws just `window`, given in picture pixels, of what render would paint. `background` must be
// the full-size background of the same theme and size, as renderBackground gives it; it is copied,
// so one can serve many calls.
QImage renderWindow(const Scene& scene, const QRect& window, const QImage& background) {
    QImage image = background.copy(window);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shifts the picture so that the window's corner becomes the origin: with a corner at (100,
    // 50), an element at (120, 70) is drawn at (20, 20). The shift is in whole pixels, so
    // antialiased edges fall on the pixel grid as they do in render.
    painter.translate(-window.topLeft());
    // Keeps the order of the list, on which the overlaps depend, and skips elements whose bounds
    // miss the window. A shape that grew beyond elementBounds could be skipped here while part of
    // it belongs in the window.
    for (const Element& e : scene.elements)
        if (e.visible && elementBounds(e).intersects(window))
            drawElement(painter, e);
    painter.end();
    return image;
}

// The background is painted by the same painter as the elements, so its last pen and brush are
// still set when the first element starts; in renderWindow they are not. An element's drawing must
// therefore set its own, or the two results would differ.
QImage render(const Scene& scene) {
    QImage image(scene.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter, scene.theme, scene.size);
    for (const Element& e : scene.elements)
        drawElement(painter, e);
    painter.end();
    return image;
}

} // namespace kv::scenes
