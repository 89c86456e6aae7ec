#pragma once
// What a playlist entry shows of its path in a given width: the file name
// whole wherever it fits, the folder part shortened in the middle when there
// is room for some of it ("/home/…/Hochzeit-CD/03 Walzer.wav",
// "…/Hochzeit-CD/03 Walzer.wav"), whole folder names only. Main thread.
#include <QString>
#include <functional>

namespace sonelka {

using TextWidth = std::function<int(const QString&)>;

// The longest of the shortened forms that fits width; a file name that does
// not fit alone is itself shortened in the middle.
QString ShownPath(const QString& path, int width, const TextWidth& widthOf);

}  // namespace sonelka
