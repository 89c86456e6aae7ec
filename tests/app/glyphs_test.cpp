/*
 * Checks the drawn glyphs pixel by pixel, with no window shown. Each pixmap or icon is turned into
 * an ARGB32 image, its size is checked, and the colours of its opaque pixels are compared as a
 * set, while single pixels pin down transparency and edges.
 */
#include "app/Glyphs.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

namespace {

// Pixels with an alpha below 255 are skipped, so a half-transparent edge would not show up in the
// set.
QSet<QRgb> OpaqueColours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) == 255) colours.insert(image.pixel(x, y) | 0xFF000000u);
    }
  }
  return colours;
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(0xFF, 0, 0);

}  // namespace

TEST(Glyphs, TransportGlyphsAreBlackOnTransparentWithTheirEdgeLines) {
  for (const QPixmap& glyph : {sonelka::glyphs::Start(), sonelka::glyphs::Pause(),
                               sonelka::glyphs::Stop(), sonelka::glyphs::Next()}) {
    const QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    // Fatal on a mismatch, since the loop below reads row and column 15.
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // white is see-through
    EXPECT_EQ(OpaqueColours(image), QSet<QRgb>{kBlack});
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(image.pixel(15, i), kBlack);
      EXPECT_EQ(image.pixel(i, 15), kBlack);
    }
    // Disabled, the same shape in grey over a white highlight.
    const QImage disabled = sonelka::glyphs::ButtonIcon(glyph)
                                .pixmap(QSize(16, 16), QIcon::Disabled)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(OpaqueColours(disabled),
              (QSet<QRgb>{qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0xFF, 0xFF)}));
    // This corner is black in the normal glyph, so grey here shows that the shape itself was
    // recoloured, not its highlight.
    EXPECT_EQ(disabled.pixel(15, 15), qRgb(0x80, 0x80, 0x80));
  }
}

TEST(Glyphs, HelpHasANormalAndAnEmbossedDisabledGlyph) {
  const QIcon help = sonelka::glyphs::Help();
  const QImage normal =
      help.pixmap(QSize(16, 16), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage disabled =
      help.pixmap(QSize(16, 16), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(normal.size(), QSize(16, 16));
  EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);  // olive is see-through
  // Only asks that red and yellow occur; the disabled glyph must have exactly its two colours.
  EXPECT_TRUE(OpaqueColours(normal).contains(kRed));
  EXPECT_TRUE(OpaqueColours(normal).contains(qRgb(0xFF, 0xFF, 0)));
  EXPECT_EQ(OpaqueColours(disabled), (QSet<QRgb>{qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0xFF, 0xFF)}));
}

TEST(Glyphs, ProgramIconIsAClefOnAStaffWithTheVersion) {
  const QImage icon =
      sonelka::glyphs::ProgramIcon().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  // Set equality fails on a missing colour as well as on an extra one, such as a blended shade
  // from smoothing.
  EXPECT_EQ(OpaqueColours(icon),
            (QSet<QRgb>{qRgb(0xFF, 0xFF, 0xFF), qRgb(0x80, 0x80, 0x80), kRed, kBlack}));
}
