// photosheet: paints a puzzle into each photo given and writes the base and altered
// pictures side by side, at the panel size, with the boxes drawn in red, for looking over
// the painted differences as a player would.
//
//   photosheet [--checked] OUT_FOLDER LEVEL(0 简单, 1 普通, 2 困难) SEED PHOTO...
//
// A PHOTO given as rich:N, wall:N or sky:N is the tests' made-up photo of seed N (2560 x 1600).
// With --checked, a photo file is painted as the game paints it (the seed, then the next few
// when one fails, and checked on the JPEG files); without it, from the seed alone.

#include "photo/photopuzzle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include "store/canvas.h"

#include "richphotos.h"

namespace {
const char* const kKindNames[] = {"removed", "duplicated", "recoloured", "mirrored", "turned",
                                  "resized", "added",      "moved",      "doubled"};
} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool checked = args.size() > 1 && args[1] == QStringLiteral("--checked");
    if (checked)
        args.removeAt(1);
    QTextStream out(stdout);
    if (args.size() < 5) {
        out << "usage: photosheet [--checked] OUT_FOLDER LEVEL SEED PHOTO...\n";
        return 2;
    }
    const auto level = kv::scenes::kLevels[std::clamp(args[2].toInt(), 0, 2)];
    const quint32 seed = args[3].toUInt();
    for (const QString& path : args.mid(4)) {
        QElapsedTimer timer;
        timer.start();
        kv::PhotoPuzzle puzzle;
        if (path.contains(u':')) {
            const QSize size(2560, 1600);
            const quint32 n = path.section(u':', 1).toUInt();
            const QString kind = path.section(u':', 0, 0);
            const QImage photo = kind == QStringLiteral("rich")   ? kvtest::richPhoto(size, n)
                                 : kind == QStringLiteral("wall") ? kvtest::plainWall(size, n)
                                                                  : kvtest::blankSky(size, n);
            timer.restart();
            puzzle = kv::photo::makePhotoPuzzle(photo, level, seed);
        } else if (checked) {
            kv::photo::PuzzleJpegs jpegs;
            puzzle = kv::photo::makeCheckedPhotoPuzzle(path, level, seed, jpegs);
        } else {
            puzzle = kv::photo::makePhotoPuzzleFromFile(path, level, seed);
        }
        const qint64 ms = timer.elapsed();
        out << QFileInfo(path).fileName() << ": problem " << int(puzzle.problem) << ", "
            << puzzle.boxes.size() << " boxes, " << ms << " ms, kinds";
        for (kv::PhotoChange c : puzzle.changes)
            out << ' ' << int(c);
        out << '\n';
        if (puzzle.problem != kv::PhotoProblem::None)
            continue;
        const QString why = kv::photo::checkPuzzle(puzzle.base, puzzle.altered, puzzle.boxes, 12);
        if (!why.isEmpty())
            out << "  check: " << why << '\n';
        const QSize panel = kv::canvasSizePx() * 2;
        QImage sheet(panel.width() * 2 + 8, panel.height(), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), panel), puzzle.base);
        p.drawImage(QRect(QPoint(panel.width() + 8, 0), panel), puzzle.altered);
        p.setPen(QPen(Qt::red, 2));
        for (const kv::RegionTwips& b : puzzle.boxes) {
            const QRectF r(b.left / 15 * 2, b.top / 15 * 2, b.width / 15 * 2, b.height / 15 * 2);
            p.drawRect(r.translated(panel.width() + 8, 0));
        }
        p.end();
        const QString stem =
            args[1] + QStringLiteral("/") +
            QString(path).replace(u':', u'-').section(u'/', -1).section(u'.', 0, 0) +
            QStringLiteral("-%1-%2").arg(args[2], args[3]);
        sheet.save(stem + QStringLiteral(".png"));
        // The zoom sheet: each box with some of its surroundings, before and after, at four
        // times the panel size, for looking at seams, grain and colours up close.
        constexpr int kCell = 260;
        constexpr int kPairsPerRow = 3;
        const int count = int(puzzle.boxes.size());
        const int rows = (count + kPairsPerRow - 1) / kPairsPerRow;
        QImage zoom((2 * kCell + 12) * kPairsPerRow, (kCell + 18) * rows, QImage::Format_RGB32);
        zoom.fill(Qt::white);
        QPainter z(&zoom);
        z.setRenderHint(QPainter::SmoothPixmapTransform);
        const double px = double(puzzle.base.width()) / kv::kCanvasWidthTwips;
        const double py = double(puzzle.base.height()) / kv::kCanvasHeightTwips;
        for (int i = 0; i < count; ++i) {
            const kv::RegionTwips& b = puzzle.boxes[size_t(i)];
            const QRectF box(b.left * px, b.top * py, b.width * px, b.height * py);
            const double side = std::max(box.width(), box.height()) * 1.5;
            const QRectF view(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
            const QRect from = view.toAlignedRect();
            const int x = (i % kPairsPerRow) * (2 * kCell + 12),
                      y = (i / kPairsPerRow) * (kCell + 18);
            z.drawImage(QRect(x, y + 16, kCell, kCell), puzzle.base.copy(from));
            z.drawImage(QRect(x + kCell + 2, y + 16, kCell, kCell), puzzle.altered.copy(from));
            z.setPen(Qt::black);
            z.drawText(QPoint(x + 2, y + 12),
                       QStringLiteral("%1: %2").arg(i).arg(
                           QString::fromLatin1(kKindNames[int(puzzle.changes[size_t(i)])])));
            const double k = kCell / side;
            z.setPen(QPen(Qt::red, 1));
            z.drawRect(QRectF(x + kCell + 2 + (box.x() - from.x()) * k,
                              y + 16 + (box.y() - from.y()) * k, box.width() * k,
                              box.height() * k));
        }
        z.end();
        zoom.save(stem + QStringLiteral("-zoom.png"));
    }
    return 0;
}
