#pragma once
// Illustrated scenes for generated puzzle sets.
//
// A scene is a themed background plus a list of elements (a flower, a car, a fish ...),
// each drawn from its description alone. A difference between the base picture and the
// altered picture is always a change to one element's description, so the two renders
// differ only where that element was or is.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <vector>

class QPainter;

namespace kv::scenes {

enum class Kind {
    Flower,
    Tree,
    Bush,
    Cloud,
    Sun,
    Bird,
    Butterfly,
    Mushroom,
    Snail,
    House,
    Car,
    StreetLamp,
    TrafficLight,
    Hydrant,
    Bench,
    Cat,
    Balloon,
    Window,
    Mug,
    Pot,
    Pan,
    Kettle,
    Apple,
    Orange,
    Pear,
    Banana,
    Jar,
    Plate,
    Clock,
    Bottle,
    PlantPot,
    Umbrella,
    Ball,
    Shell,
    Starfish,
    Crab,
    Boat,
    PalmTree,
    Bucket,
    Sandcastle,
    Moon,
    Star,
    ShootingStar,
    Planet,
    Owl,
    Rocket,
    Teddy,
    Block,
    Robot,
    Duck,
    Top,
    Drum,
    Book,
    Train,
    Fish,
    Bubble,
    Seaweed,
    Rock,
    Chest,
    Jellyfish,
    Carrot,
    Eggplant,
    Grapes,
    Watermelon,
    Lantern,
    Basket,
};

// One thing in a scene. Coordinates are picture pixels.
struct Element {
    Kind kind = Kind::Flower;
    QPointF pos;      // centre of the element's square box
    double size = 60; // side of the box in pixels
    QColor color;     // main colour
    QColor accent;    // second colour (a centre, a stripe, a roof ...)
    int detail = 0;   // a kind-specific variant, 0 .. detailVariants(kind) - 1
    bool mirrored = false;
    bool visible = true;
};

// Whether the kind looks different when mirrored left to right.
bool isAsymmetric(Kind kind);
// How many variants of the kind's detail exist (1: none to change).
int detailVariants(Kind kind);

// Draws one element (nothing when it is hidden).
void drawElement(QPainter& painter, const Element& element);

// The themes; each has a background of its own.
enum class Theme { Garden, Street, Kitchen, Beach, NightSky, ToyShelf, Aquarium, Market };

struct Scene {
    Theme theme = Theme::Garden;
    QSize size;
    std::vector<Element> elements;
};

// Draws the background of `theme` over the whole of `size`.
void drawBackground(QPainter& painter, Theme theme, QSize size);

// The whole scene: background, then the elements in list order (later ones on top).
QImage render(const Scene& scene);

// A box, in picture pixels, that holds everything `element` may paint (generously: an
// element's drawing stays well inside it).
QRectF elementBounds(const Element& element);

// The background of the scene alone, as render(scene) draws it beneath the elements.
QImage renderBackground(const Scene& scene);

// The part of the scene inside `window` (picture pixels) as a picture of the window's
// size, drawn over `background` (renderBackground(scene)) with only the elements that can
// reach the window, so a small window is cheap. Shapes cut by the window's edge may come
// out a shade apart from render(scene); two windows of the same place agree wherever
// their scenes agree.
QImage renderWindow(const Scene& scene, const QRect& window, const QImage& background);

} // namespace kv::scenes
