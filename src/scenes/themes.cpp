/*
 * Turns a theme and a random generator into a Scene: a hand-laid list of elements whose positions,
 * sizes, variants and unspecified colours are varied by random draws. buildScene sets up a
 * Builder, passes it to the one layout function for the theme, then takes the finished scene out.
 * All draws come from the caller's generator in sequence, so adding, removing or reordering an
 * element changes the random values of those after it. The list order is also the paint order, so
 * layouts put distant things first. Some elements are listed but hidden, which leaves room for a
 * picture where they appear.
 */
#include "scenes/themes.h"

#include <QRandomGenerator>

namespace kv::scenes {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its entries follow the order of the Theme enumerators, one entry for each. A new
// theme also needs a case in buildScene, while palette would give it the default colours.
const QList<ThemeInfo>& themes() {
    static const QList<ThemeInfo> list = {
        {Theme::Garden, QStringLiteral("花园"), QStringLiteral("garden")},
        {Theme::Street, QStringLiteral("街道"), QStringLiteral("street")},
        {Theme::Kitchen, QStringLiteral("厨房"), QStringLiteral("kitchen")},
        {Theme::Beach, QStringLiteral("海滩"), QStringLiteral("beach")},
        {Theme::NightSky, QStringLiteral("夜空"), QStringLiteral("night sky")},
        {Theme::ToyShelf, QStringLiteral("玩具架"), QStringLiteral("toy shelf")},
        {Theme::Aquarium, QStringLiteral("水族箱"), QStringLiteral("aquarium")},
        {Theme::Market, QStringLiteral("集市"), QStringLiteral("market")},
    };
    return list;
}

// Colours that Builder picks from when a layout leaves one open. The list must never be empty,
// because Builder::colour uses its size as the bound for a random index.
QList<QColor> palette(Theme theme) {
    switch (theme) {
    case Theme::NightSky:
        return {QColor(255, 240, 160), QColor(190, 220, 255), QColor(255, 170, 120),
                QColor(200, 160, 255), QColor(140, 230, 180), QColor(240, 120, 140)};
    case Theme::Aquarium:
        return {QColor(255, 150, 40),  QColor(250, 220, 60),  QColor(240, 90, 120),
                QColor(120, 220, 120), QColor(180, 120, 240), QColor(250, 250, 250),
                QColor(60, 200, 220)};
    // The six themes without a case of their own share these ten colours.
    default:
        return {QColor(225, 60, 60),   QColor(250, 160, 40),  QColor(245, 215, 60),
                QColor(90, 180, 80),   QColor(60, 140, 220),  QColor(150, 90, 200),
                QColor(240, 130, 180), QColor(120, 200, 220), QColor(250, 250, 245),
                QColor(140, 100, 70)};
    }
}

namespace {

// Places elements with a little seeded jitter.
class Builder {
  public:
    // Keeps a reference to the generator, so the draws advance the caller's generator and it must
    // outlive the builder. The palette is fetched once here and reused for each open colour.
    Builder(Theme theme, QRandomGenerator& rng) : rng_(rng) {
        scene_.theme = theme;
        scene_.size = QSize(kPictureWidth, kPictureHeight);
        colours_ = palette(theme);
    }

    // generateDouble returns a value from 0 up to but not including 1, so uniform(90, 115) starts
    // at 90 and stays within 115.
    double uniform(double lo, double hi) { return lo + rng_.generateDouble() * (hi - lo); }
    // True with probability p: 0 never succeeds and 1 always does, because the draw is below 1.
    bool chance(double p) { return rng_.generateDouble() < p; }
    QColor colour() { return colours_[int(rng_.bounded(quint32(colours_.size())))]; }
    // The list must hold at least one item, since its size is the bound of the draw.
    template <typename T> T oneOf(std::initializer_list<T> items) {
        return *(items.begin() + rng_.bounded(quint32(items.size())));
    }

    // Adds an element centred near (x, y). A missing colour is drawn from the palette.
    Element& add(Kind kind, double x, double y, double size, QColor colour = {}, QColor accent = {},
                 double jitter = 6) {
        // The returned reference points into the vector, and the next add may reallocate it.
        // Change the element straight away, as the layouts do with .detail, and don't keep the
        // reference across another add.
        Element e;
        e.kind = kind;
        // Vertical jitter is half the horizontal one: with the default of 6 an element moves up to
        // 6 pixels sideways but only 3 up or down.
        e.pos = QPointF(x + uniform(-jitter, jitter), y + uniform(-jitter * 0.5, jitter * 0.5));
        // The requested size is only nominal: 100 ends up between 93 and 107. Code that needs the
        // real size must read it from the element, as stand does.
        e.size = size * uniform(0.93, 1.07);
        // An invalid QColor, which is what {} gives, means "pick one". Passing a valid colour
        // skips that draw. this-> is needed because the parameter hides the method of the same
        // name.
        e.color = colour.isValid() ? colour : this->colour();
        e.accent = accent.isValid() ? accent : this->colour();
        // For a kind with a single variant the bound is 1 and the result is 0. Layouts that need a
        // certain variant overwrite the value afterwards.
        e.detail = int(rng_.bounded(quint32(detailVariants(kind))));
        // Symmetric kinds are never marked as mirrored, so toggling the flag on them is not
        // mistaken for a visible change. The && also means that they use no draw here.
        e.mirrored = isAsymmetric(kind) && chance(0.5);
        scene_.elements.push_back(e);
        return scene_.elements.back();
    }
    // Adds an element standing on a surface at height `floor`.
    Element& stand(Kind kind, double x, double floor, double size, QColor colour = {},
                   QColor accent = {}) {
        // The y passed here is only a placeholder; of add's placement just the sideways jitter of
        // up to 5 pixels survives.
        Element& e = add(kind, x, floor, size, colour, accent, 5);
        // Uses the size after scaling, so larger and smaller copies rest on the same line. The
        // factor is just under one half, which sinks the box slightly below the surface: with size
        // 100 and floor 300 the centre is at 252 and the box ends at 302.
        e.pos.setY(floor - e.size * 0.48);
        return e;
    }
    // Adds an element that is missing from the base picture.
    Element& extra(Kind kind, double x, double y, double size, QColor colour = {},
                   QColor accent = {}) {
        // y is the centre here, not a floor, so layouts subtract about half the size to rest an
        // extra on a surface. The hidden element still holds its place in the paint order and uses
        // its random draws.
        Element& e = add(kind, x, y, size, colour, accent, 4);
        e.visible = false;
        return e;
    }
    // Moves the scene out, which a member needs std::move for. Call it once, as the last step; the
    // builder has no usable scene afterwards.
    Scene take() { return std::move(scene_); }

  private:
    QRandomGenerator& rng_;
    Scene scene_;
    QList<QColor> colours_;
};

// A valid colour, so passing it fixes the element's colour instead of leaving it to the palette.
const QColor kWhite(250, 250, 248);
const QColor kLeafGreen(80, 160, 70);

// Runs from sky to foreground, so bushes and flowers paint over the trees and house where they
// overlap.
void garden(Builder& b) {
    b.add(Kind::Sun, 100, 95, 120, QColor(255, 205, 50));
    b.add(Kind::Cloud, 330, 80, 150, kWhite);
    b.add(Kind::Cloud, 585, 150, 130, kWhite);
    b.add(Kind::Cloud, 790, 70, 140, kWhite);
    b.add(Kind::Bird, 450, 215, 62);
    b.add(Kind::Bird, 715, 270, 56);
    b.extra(Kind::Bird, 210, 250, 58);
    b.add(Kind::Tree, 120, 355, 200, QColor(60, 150, 60), QColor(220, 50, 50));
    b.add(Kind::House, 560, 390, 150, QColor(245, 225, 180), QColor(200, 80, 60));
    b.add(Kind::Tree, 815, 370, 180, QColor(90, 170, 70), QColor(250, 160, 40));
    b.add(Kind::Butterfly, 320, 420, 52);
    b.extra(Kind::Butterfly, 720, 455, 50);
    b.add(Kind::Bush, 380, 540, 115, QColor(60, 140, 70), QColor(200, 40, 60));
    b.add(Kind::Bush, 830, 560, 105, QColor(80, 155, 65), QColor(90, 80, 200));
    // Petal colours are left open and vary from flower to flower, while the accent is fixed. The
    // gap between 240 and 660 leaves the middle free for other elements.
    const double row1[] = {60, 150, 240, 660, 750};
    for (double x : row1)
        b.add(Kind::Flower, x, 640, 84, {}, QColor(250, 210, 60));
    const double row2[] = {70, 175, 280, 700, 810};
    for (double x : row2)
        b.add(Kind::Flower, x, 800, 92, {}, QColor(250, 210, 60));
    b.add(Kind::Mushroom, 350, 710, 64, QColor(220, 60, 50));
    b.add(Kind::Mushroom, 610, 720, 56, QColor(200, 120, 60));
    b.add(Kind::Snail, 560, 875, 70, QColor(200, 130, 70), QColor(230, 200, 160));
    b.extra(Kind::Mushroom, 860, 880, 56, QColor(220, 60, 50));
    b.extra(Kind::Flower, 420, 880, 80, QColor(240, 130, 180), QColor(250, 210, 60));
}

void street(Builder& b) {
    b.add(Kind::Cloud, 120, 55, 130, kWhite);
    b.add(Kind::Cloud, 700, 45, 120, kWhite);
    b.add(Kind::Bird, 450, 60, 50, QColor(70, 70, 80), QColor(110, 110, 120));
    b.extra(Kind::Balloon, 300, 70, 56);
    // Windows on the house fronts.
    const QColor frames[] = {kWhite, QColor(120, 80, 50), QColor(60, 90, 120)};
    // Counts on across both rows, so the three frame colours don't line up in columns: the upper
    // row takes 0, 1, 2, 0, 1 and the lower row 2, 0, 1, 2, 0.
    int i = 0;
    // Each window's random variant is replaced by a weighted choice, giving variant 1 to about
    // three windows in ten.
    for (double y : {220.0, 360.0})
        for (double x : {75.0, 250.0, 420.0, 600.0, 780.0})
            b.add(Kind::Window, x, y, 70, {}, frames[i++ % 3]).detail = b.chance(0.3) ? 1 : 0;
    // Pins the variant, so that the lamp does not depend on the draw; nightSky pins its own lamp
    // to 1.
    b.add(Kind::StreetLamp, 160, 470, 140, QColor(60, 70, 80)).detail = 0;
    b.add(Kind::Tree, 340, 480, 150, QColor(70, 150, 70), QColor(230, 60, 60));
    b.add(Kind::StreetLamp, 520, 470, 140, QColor(60, 70, 80)).detail = 0;
    b.add(Kind::TrafficLight, 850, 500, 120, QColor(70, 75, 80));
    b.add(Kind::Cat, 60, 600, 64, QColor(240, 160, 70), QColor(230, 120, 130));
    b.add(Kind::Hydrant, 420, 600, 56, QColor(215, 50, 45), QColor(250, 210, 60));
    b.add(Kind::Bench, 680, 595, 96, QColor(150, 100, 60));
    b.extra(Kind::Balloon, 600, 540, 52);
    b.add(Kind::Car, 190, 745, 170);
    b.add(Kind::Car, 560, 840, 180);
    b.extra(Kind::Bird, 870, 620, 44, QColor(70, 70, 80), QColor(110, 110, 120));
}

void kitchen(Builder& b) {
    b.add(Kind::Clock, 440, 120, 110, QColor(200, 90, 60), QColor(220, 50, 50));
    b.add(Kind::Window, 790, 140, 150, {}, kWhite);
    b.add(Kind::PlantPot, 120, 140, 90, QColor(200, 110, 70), QColor(240, 90, 120));
    // Surface heights are fractions of the picture height, while the x positions and sizes are
    // plain pixels. They have to agree with the surfaces that the background draws.
    const double shelf = kPictureHeight * 0.30;
    b.stand(Kind::Jar, 80, shelf, 80, QColor(220, 80, 60), QColor(200, 60, 60));
    b.stand(Kind::Jar, 175, shelf, 76, QColor(240, 180, 50), QColor(90, 160, 80));
    b.stand(Kind::Mug, 280, shelf, 66);
    b.stand(Kind::Bottle, 375, shelf, 90, QColor(90, 170, 110), QColor(200, 60, 50));
    b.stand(Kind::Plate, 470, shelf, 80, {}, QColor(60, 120, 200));
    b.stand(Kind::Jar, 565, shelf, 76, QColor(150, 90, 60), QColor(240, 200, 60));
    b.stand(Kind::Mug, 660, shelf, 62);
    b.stand(Kind::Bottle, 750, shelf, 86, QColor(200, 140, 60), QColor(60, 100, 180));
    // Matches what stand would do: 0.48 of the nominal size 62 is about 30, so the mug looks as if
    // it stands on the shelf once shown.
    b.extra(Kind::Mug, 840, shelf - 30, 62, QColor(60, 140, 220), QColor(250, 250, 245));
    const double counter = kPictureHeight * 0.62;
    b.stand(Kind::Pot, 110, counter, 130, QColor(180, 70, 60), QColor(40, 40, 40));
    b.stand(Kind::Kettle, 300, counter, 110, QColor(70, 150, 200), QColor(40, 40, 40));
    b.stand(Kind::Apple, 430, counter, 56, QColor(210, 40, 40));
    b.stand(Kind::Orange, 520, counter, 56, QColor(250, 150, 30));
    // A floor 25 pixels lower places the pan nearer the viewer than the rest of the row.
    b.stand(Kind::Pan, 650, counter + 25, 130, QColor(70, 70, 80));
    b.stand(Kind::Banana, 820, counter, 80, QColor(250, 215, 60));
    b.extra(Kind::Pear, 590, counter - 28, 54, QColor(170, 200, 70));
    b.add(Kind::Basket, 200, 800, 120, QColor(190, 140, 80), QColor(220, 50, 50));
    b.add(Kind::Cat, 690, 790, 110, QColor(120, 120, 130), QColor(230, 130, 140));
    b.extra(Kind::Ball, 440, 860, 60, QColor(220, 60, 60), kWhite);
}

// Goes from sky through the boats to the things on the sand, so nearer items cover farther ones.
void beach(Builder& b) {
    b.add(Kind::Sun, 790, 90, 120, QColor(255, 200, 50));
    b.add(Kind::Cloud, 140, 75, 140, kWhite);
    b.add(Kind::Cloud, 460, 140, 120, kWhite);
    b.add(Kind::Bird, 300, 240, 56, kWhite, QColor(200, 200, 210));
    b.add(Kind::Bird, 610, 215, 50, kWhite, QColor(200, 200, 210));
    b.extra(Kind::Bird, 690, 310, 48, kWhite, QColor(200, 200, 210));
    b.add(Kind::Boat, 260, 440, 110, QColor(200, 70, 60), kWhite);
    b.add(Kind::Boat, 660, 455, 96, QColor(60, 110, 190), QColor(250, 220, 120));
    b.add(Kind::PalmTree, 90, 585, 230, QColor(60, 150, 70));
    b.add(Kind::Umbrella, 440, 650, 160, QColor(230, 70, 60), kWhite);
    b.add(Kind::Umbrella, 800, 665, 140, QColor(60, 130, 220), QColor(250, 220, 70));
    b.add(Kind::Ball, 290, 760, 70);
    b.add(Kind::Bucket, 600, 770, 74, QColor(60, 170, 220), QColor(220, 60, 60));
    b.add(Kind::Sandcastle, 430, 850, 120, QColor(225, 190, 120), QColor(220, 60, 60));
    b.add(Kind::Shell, 140, 860, 52, QColor(245, 190, 180));
    b.add(Kind::Starfish, 250, 875, 62, QColor(240, 120, 60), QColor(250, 210, 120));
    b.add(Kind::Crab, 620, 880, 72, QColor(220, 80, 50));
    b.add(Kind::Starfish, 860, 800, 60, QColor(240, 170, 60), QColor(220, 80, 60));
    b.add(Kind::Shell, 760, 880, 50, QColor(250, 220, 200));
    b.extra(Kind::Ball, 110, 760, 56, QColor(250, 210, 60), QColor(60, 130, 220));
}

void nightSky(Builder& b) {
    b.add(Kind::Moon, 140, 130, 150, QColor(250, 235, 170));
    b.add(Kind::ShootingStar, 470, 110, 130, QColor(255, 245, 190));
    // Overwrites the drawn variant; the number must stay below detailVariants for the kind.
    b.add(Kind::Planet, 760, 170, 120, QColor(230, 140, 90), QColor(240, 220, 170)).detail = 1;
    // Hand-placed centres that only get add's small jitter. The size drawn below is scaled again
    // in add, so stars range from about 35 to 56 pixels.
    const QPointF stars[] = {{320, 60}, {600, 60},  {860, 330}, {270, 250}, {560, 290},
                             {80, 330}, {410, 420}, {700, 400}, {170, 480}, {860, 60}};
    for (QPointF s : stars)
        b.add(Kind::Star, s.x(), s.y(), b.uniform(38, 52),
              b.oneOf({QColor(255, 240, 160), QColor(230, 235, 255)}));
    b.extra(Kind::Star, 450, 220, 44, QColor(255, 240, 160));
    b.add(Kind::Cloud, 300, 350, 130, QColor(90, 95, 140));
    b.add(Kind::Rocket, 600, 500, 110, QColor(230, 230, 235), QColor(220, 60, 60));
    b.add(Kind::House, 140, 690, 130, QColor(90, 80, 110), QColor(60, 50, 80));
    // Sits on the house added just before it and must stay after it in the list, or the house
    // would paint over it. The two are jittered separately, but the small window box remains
    // inside the house box.
    b.add(Kind::Window, 160, 705, 30, {}, QColor(60, 50, 70)).detail = 1;
    b.add(Kind::Tree, 420, 700, 150, QColor(30, 70, 50), QColor(200, 60, 60)).detail = 0;
    b.add(Kind::Owl, 330, 790, 80, QColor(140, 100, 70), QColor(220, 200, 160));
    b.add(Kind::StreetLamp, 580, 770, 130, QColor(40, 40, 50)).detail = 1;
    b.add(Kind::Cat, 770, 790, 80, QColor(40, 40, 45), QColor(200, 120, 130));
    b.extra(Kind::Owl, 880, 660, 60, QColor(140, 100, 70), QColor(220, 200, 160));
    b.add(Kind::Bush, 880, 870, 90, QColor(30, 70, 50), QColor(200, 60, 90));
}

void toyShelf(Builder& b) {
    // One floor height for each of the three boards, top to bottom, as fractions of the picture
    // height.
    const double shelves[] = {kPictureHeight * 0.32, kPictureHeight * 0.64, kPictureHeight * 0.955};
    b.stand(Kind::Teddy, 80, shelves[0], 120, QColor(180, 120, 70), QColor(220, 50, 60));
    b.stand(Kind::Block, 210, shelves[0], 72);
    b.stand(Kind::Robot, 330, shelves[0], 116, QColor(160, 170, 185), QColor(60, 180, 220));
    b.stand(Kind::Book, 450, shelves[0], 130, QColor(60, 110, 190), QColor(250, 210, 60));
    // Only 45 pixels from the previous book, so their boxes overlap and this one is painted on
    // top. The pair on the lowest shelf works the same way.
    b.stand(Kind::Book, 495, shelves[0], 122, QColor(200, 70, 60), kWhite);
    b.stand(Kind::Drum, 620, shelves[0], 110, QColor(220, 60, 60), QColor(245, 240, 225));
    b.stand(Kind::Block, 760, shelves[0], 70);
    b.extra(Kind::Ball, 850, shelves[0] - 32, 64);
    b.add(Kind::Balloon, 230, 70, 60);
    b.add(Kind::Clock, 560, 70, 90, QColor(90, 150, 220), QColor(220, 50, 50));
    b.stand(Kind::Duck, 90, shelves[1], 100, QColor(250, 210, 50), QColor(250, 140, 40));
    b.stand(Kind::Train, 250, shelves[1], 130);
    b.stand(Kind::Top, 400, shelves[1], 90);
    b.stand(Kind::Ball, 520, shelves[1], 80);
    b.stand(Kind::Rocket, 640, shelves[1], 120, QColor(240, 240, 240), QColor(220, 60, 60));
    b.stand(Kind::Block, 780, shelves[1], 80);
    b.stand(Kind::Car, 120, shelves[2], 150);
    b.stand(Kind::Teddy, 300, shelves[2], 120, QColor(240, 200, 170), QColor(60, 140, 220));
    b.stand(Kind::Drum, 450, shelves[2], 96, QColor(60, 140, 220), QColor(245, 240, 225));
    b.stand(Kind::Robot, 600, shelves[2], 110, QColor(230, 140, 60), QColor(90, 200, 100));
    b.stand(Kind::Book, 740, shelves[2], 130, QColor(100, 170, 80), QColor(250, 250, 245));
    b.stand(Kind::Book, 785, shelves[2], 124, QColor(150, 90, 200), QColor(250, 210, 60));
    // 42 pixels is slightly more than the 0.48 × 80 ≈ 38 that stand would use, so the duck's
    // centre is a little higher than a standing one's.
    b.extra(Kind::Duck, 860, shelves[2] - 42, 80, QColor(250, 210, 50), QColor(250, 140, 40));
}

void aquarium(Builder& b) {
    // Fish get both colours from the aquarium palette, and their drawn size of 90 to 115 is varied
    // once more by add. Coming first, they pass behind the plants and rocks.
    const QPointF fish[] = {{150, 140}, {450, 100}, {740, 160}, {300, 330},
                            {620, 360}, {130, 500}, {800, 480}};
    for (QPointF f : fish)
        b.add(Kind::Fish, f.x(), f.y(), b.uniform(90, 115));
    b.extra(Kind::Fish, 470, 520, 90);
    b.add(Kind::Jellyfish, 480, 260, 90, QColor(240, 150, 200));
    for (QPointF p :
         {QPointF(60, 300), QPointF(900 - 60, 300), QPointF(560, 200), QPointF(260, 610)})
        b.add(Kind::Bubble, p.x(), p.y(), b.uniform(30, 40));
    b.extra(Kind::Bubble, 700, 610, 34);
    b.add(Kind::Seaweed, 70, 700, 170, QColor(60, 150, 80));
    b.add(Kind::Seaweed, 560, 690, 150, QColor(90, 170, 70));
    b.add(Kind::Rock, 230, 790, 150, QColor(130, 130, 140));
    b.add(Kind::Chest, 760, 790, 130, QColor(150, 100, 60), QColor(240, 190, 40));
    b.add(Kind::Shell, 400, 830, 56, QColor(245, 190, 180));
    b.add(Kind::Starfish, 560, 850, 64, QColor(240, 120, 60), QColor(250, 210, 120));
    b.add(Kind::Crab, 110, 860, 76, QColor(220, 80, 50));
    // Listed after the rock, whose box it overlaps near the top, so the snail is painted over it.
    b.add(Kind::Snail, 240, 720, 56, QColor(200, 130, 70), QColor(230, 200, 160));
    b.extra(Kind::Starfish, 880, 870, 56, QColor(250, 200, 60), QColor(220, 80, 60));
}

void market(Builder& b) {
    // The lanterns share their colours and height; their variant is 1 with a chance of 70 percent
    // and otherwise 0.
    for (double x : {110.0, 330.0, 560.0, 790.0})
        b.add(Kind::Lantern, x, 230, 74, QColor(220, 50, 40), QColor(250, 200, 50)).detail =
            b.chance(0.7) ? 1 : 0;
    b.add(Kind::Bird, 450, 330, 48, QColor(90, 80, 70), QColor(140, 120, 100));
    const double table = kPictureHeight * 0.58;
    b.stand(Kind::Apple, 60, table, 56, QColor(210, 40, 40));
    b.stand(Kind::Watermelon, 150, table + 6, 90, QColor(240, 80, 80));
    b.stand(Kind::Grapes, 250, table, 80, QColor(130, 60, 150));
    b.stand(Kind::Pear, 335, table, 62, QColor(180, 200, 70));
    b.stand(Kind::Basket, 420, table, 72, QColor(190, 140, 80), QColor(250, 150, 30));
    b.stand(Kind::Carrot, 530, table, 74, QColor(245, 130, 40));
    b.stand(Kind::Eggplant, 630, table, 72, QColor(110, 50, 130));
    b.stand(Kind::Fish, 740, table, 90, QColor(150, 170, 190), QColor(90, 110, 140));
    b.stand(Kind::Orange, 840, table, 58, QColor(250, 150, 30));
    // The centre is 60 pixels above the table, where a standing apple of size 48 would have about
    // 23, so it appears above the row, between the first apple and the watermelon.
    b.extra(Kind::Apple, 115, table - 60, 48, QColor(120, 190, 60));
    b.add(Kind::Basket, 160, 800, 120, QColor(170, 120, 70), QColor(250, 210, 60));
    b.add(Kind::Cat, 440, 810, 90, QColor(240, 160, 70), QColor(230, 120, 130));
    b.add(Kind::Basket, 740, 810, 120, QColor(190, 150, 90), QColor(210, 40, 40));
    b.extra(Kind::Balloon, 450, 620, 48, QColor(60, 140, 220));
    b.add(Kind::Bucket, 590, 860, 70, QColor(90, 150, 200), QColor(220, 60, 60));
    b.add(Kind::Banana, 300, 870, 74, QColor(250, 215, 60));
}

} // namespace

// Advances rng, so a second call with the same generator gives a different arrangement. The result
// includes the hidden extras; a caller that walks the elements must check visible.
Scene buildScene(Theme theme, QRandomGenerator& rng) {
    Builder b(theme, rng);
    // Each enumerator has a case and there is no default, which lets compilers warn when a new
    // theme is left out. A value that matches no case would give a scene with its theme and size
    // but no elements.
    switch (theme) {
    case Theme::Garden:
        garden(b);
        break;
    case Theme::Street:
        street(b);
        break;
    case Theme::Kitchen:
        kitchen(b);
        break;
    case Theme::Beach:
        beach(b);
        break;
    case Theme::NightSky:
        nightSky(b);
        break;
    case Theme::ToyShelf:
        toyShelf(b);
        break;
    case Theme::Aquarium:
        aquarium(b);
        break;
    case Theme::Market:
        market(b);
        break;
    }
    return b.take();
}

} // namespace kv::scenes
