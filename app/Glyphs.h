#pragma once
// The window's pictures: the program icon and the glyphs of its buttons.
// Needs a QGuiApplication.
#include <QIcon>
#include <QPixmap>

namespace sonelka::glyphs {

// 16 x 16, black on transparent, with a black line along the right and
// bottom edges.
QPixmap Start();
QPixmap Pause();
QPixmap Stop();
QPixmap Next();

// A button's icon from a single glyph: the glyph itself, and for the
// disabled state its shape embossed in grey and white.
QIcon ButtonIcon(const QPixmap& glyph);

// The about button: a red question mark on a yellow and white disc, and an
// embossed grey outline of both for the disabled state.
QIcon Help();

// 32 x 32: a red treble clef on a grey staff, "2.0" at the lower right.
QPixmap ProgramIcon();

}  // namespace sonelka::glyphs
