/*
 * Turns pixel art held as XPM text into the pixmaps and icons of the window. The transport glyphs
 * and the help sheet pass through WithTransparent, which cuts one background colour out of them;
 * the program icon is used as drawn. ButtonIcon derives the disabled picture from the glyph's
 * transparency through Embossed, so it needs a glyph that has been masked already, whereas Help
 * brings a disabled picture of its own.
 */
#include "app/Glyphs.h"

#include <QBitmap>
#include <QColor>
#include <QImage>

namespace sonelka::glyphs {
namespace {

// Pixel art. White is the transparent colour of the transport glyphs,
// olive that of the about glyphs.
// clang-format off
const char* const kStartXpm[] = {
    "16 16 2 1",
    ". c #FFFFFF",
    "# c #000000",
    "...............#",
    "...............#",
    "...............#",
    ".....#.........#",
    ".....##........#",
    ".....###.......#",
    ".....####......#",
    ".....#####.....#",
    ".....####......#",
    ".....###.......#",
    ".....##........#",
    ".....#.........#",
    "...............#",
    "...............#",
    "...............#",
    "################"};

// The first string reads width, height, number of colours and characters per pixel; the colour
// lines and then one string per pixel row must agree with it. The bars fill columns 4 to 5 and 9
// to 10.
const char* const kPauseXpm[] = {
    "16 16 2 1",
    ". c #FFFFFF",
    "# c #000000",
    "...............#",
    "...............#",
    "...............#",
    "....##...##....#",
    "....##...##....#",
    "....##...##....#",
    "....##...##....#",
    "....##...##....#",
    "....##...##....#",
    "....##...##....#",
    "....##...##....#",
    "....##...##....#",
    "...............#",
    "...............#",
    "...............#",
    "################"};

// A square of 9 by 9 pixels from column 3, row 3, as tall as the bars of the pause glyph.
const char* const kStopXpm[] = {
    "16 16 2 1",
    ". c #FFFFFF",
    "# c #000000",
    "...............#",
    "...............#",
    "...............#",
    "...#########...#",
    "...#########...#",
    "...#########...#",
    "...#########...#",
    "...#########...#",
    "...#########...#",
    "...#########...#",
    "...#########...#",
    "...#########...#",
    "...............#",
    "...............#",
    "...............#",
    "################"};

// Two triangles and a bar. They take 7 rows, not 9, and start one row lower, which keeps them
// centred on the same row as the other glyphs.
const char* const kNextXpm[] = {
    "16 16 2 1",
    ". c #FFFFFF",
    "# c #000000",
    "...............#",
    "...............#",
    "...............#",
    "...............#",
    "...#...#...##..#",
    "...##..##..##..#",
    "...###.###.##..#",
    "...##########..#",
    "...###.###.##..#",
    "...##..##..##..#",
    "...#...#...##..#",
    "...............#",
    "...............#",
    "...............#",
    "...............#",
    "################"};

// Both pictures share one sheet, the normal one in columns 0 to 15 and the disabled one in 16 to
// 31. White is part of both drawings, so the background is olive, a colour neither of them uses.
const char* const kHelpXpm[] = {
    "32 16 6 1",
    "o c #808000",
    "k c #000000",
    "r c #FF0000",
    "y c #FFFF00",
    "w c #FFFFFF",
    "g c #808080",
    "oooooooooooooooooooooooooooooooo",
    "ooookkkkkkkkooooooooggggggggoooo",
    "oookkwywywykkooooooggwwwwwwggooo",
    "ookkwyrrrrwykkooooggwwggggooggoo",
    "okkwyrrwyrrwykkooggwwggwwggooggo",
    "okwywywywrrywykoogwwoowwoggwoogw",
    "okywywywrrywywkoogwoooooggwwoogw",
    "okwywywrrywywykoogwooooggwwooogw",
    "okywywyrrwywywkoogwooooggwoooogw",
    "okwywywywywywykoogwooooowwoooogw",
    "okywywyrrwywywkoogwooooggooooogw",
    "okkywywrrywywkkooggooooggwoooggw",
    "ookkywywywywkkooooggoooowwooggww",
    "oookkywywywkkooooooggooooooggwwo",
    "ooookkkkkkkkooooooooggggggggwwoo",
    "ooooooooooooooooooooowwwwwwwwooo"};

// The staff lines lie on every fourth row, from row 9 to row 25. White is an ordinary colour here
// and stays opaque.
const char* const kProgramIconXpm[] = {
    "32 32 4 1",
    ". c #FFFFFF",
    "- c #808080",
    "r c #FF0000",
    "k c #000000",
    "................................",
    "............rr..................",
    "...........r..r.................",
    "...........r..r.................",
    "..........r...r.................",
    "..........r..rr.................",
    "..........r.rr..................",
    "..........rrr...................",
    "..........rr....................",
    ".--------rrr-------------------.",
    "........rr.r....................",
    ".......rr..r....................",
    "......rr...r....................",
    ".----rr----r-------------------.",
    "....rr...rrrrr..................",
    "....r...rr.r..rr................",
    "...rr..rr..r...rr...............",
    ".--r---r---r----r--------------.",
    "...r...r...r....r...............",
    "...r....r..r....r...............",
    "...rr....r.r...rr...............",
    ".---rr-----r--rr---------------.",
    ".....rrrrrrrrrr.................",
    "...........r....................",
    "...........r....................",
    ".-----------r------------------.",
    "....rr......r........kkk...kkk..",
    "...rrrr.....r..........k...k.k..",
    "...rrrr....r.........kkk...k.k..",
    "....rr....r..........k.....k.k..",
    ".....rrrrr...........kkk.k.kkk..",
    "................................"};
// clang-format on

QPixmap WithTransparent(const char* const xpm[], QColor transparent) {
  QPixmap pixmap(xpm);
  // Pixels of exactly this colour become transparent and all others stay opaque, so the colour
  // must match the XPM's background entry to the bit.
  pixmap.setMask(pixmap.createMaskFromColor(transparent));
  return pixmap;
}

QPixmap Transport(const char* const xpm[]) { return WithTransparent(xpm, Qt::white); }

QPixmap Embossed(const QPixmap& glyph) {
  // A 32-bit format with alpha lets the mask be read pixel by pixel below.
  const QImage shape = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
  QImage embossed(shape.size(), QImage::Format_ARGB32);
  embossed.fill(Qt::transparent);
  // Asks the untouched source, not the picture being drawn, so a highlight is never taken for part
  // of the shape.
  const auto opaque = [&](int x, int y) { return qAlpha(shape.pixel(x, y)) != 0; };
  // The white highlight one pixel down and right, then the grey shape over it.
  for (int y = 0; y + 1 < shape.height(); ++y) {
    // Both loops stop one short of the edge because the highlight lands at x + 1, y + 1; the last
    // column and row cast none.
    for (int x = 0; x + 1 < shape.width(); ++x) {
      if (opaque(x, y)) embossed.setPixel(x + 1, y + 1, qRgb(0xFF, 0xFF, 0xFF));
    }
  }
  // Grey comes second so that it covers the highlight wherever the shape overlaps it. In the start
  // glyph, (5, 3) puts white on (6, 4), which is shape and turns grey; (5, 11) puts it on (6, 12),
  // which is empty and stays white.
  for (int y = 0; y < shape.height(); ++y) {
    for (int x = 0; x < shape.width(); ++x) {
      if (opaque(x, y)) embossed.setPixel(x, y, qRgb(0x80, 0x80, 0x80));
    }
  }
  return QPixmap::fromImage(embossed);
}

}  // namespace

QPixmap Start() { return Transport(kStartXpm); }
QPixmap Pause() { return Transport(kPauseXpm); }
QPixmap Stop() { return Transport(kStopXpm); }
QPixmap Next() { return Transport(kNextXpm); }

QIcon ButtonIcon(const QPixmap& glyph) {
  QIcon icon(glyph);
  // Without a pixmap for the disabled state, Qt would derive one from the normal glyph by the
  // style's own rules.
  icon.addPixmap(Embossed(glyph), QIcon::Disabled);
  return icon;
}

QIcon Help() {
  // Two 16 x 16 glyphs side by side: normal, then disabled.
  const QPixmap both = WithTransparent(kHelpXpm, QColor(0x80, 0x80, 0x00));
  QIcon icon;
  icon.addPixmap(both.copy(0, 0, 16, 16), QIcon::Normal);
  icon.addPixmap(both.copy(16, 0, 16, 16), QIcon::Disabled);
  return icon;
}

QPixmap ProgramIcon() { return QPixmap(kProgramIconXpm); }

}  // namespace sonelka::glyphs
