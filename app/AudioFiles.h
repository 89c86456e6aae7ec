#pragma once
// The sound files Sonelka takes beside WAV files: decoded with libsndfile
// and converted for the CD as the export converts them. The file list shows
// them only when asked ("Alle Audiodateien zeigen"); drops, the command
// line, playlists and projects take them always. Main thread only.
#include <QString>
#include <QStringList>

namespace sonelka {

// Glob masks of their names ("*.flac", "*.mp3", ...), without regard to case.
const QStringList& OtherAudioMasks();
// Whether the file name (or path) is one of theirs.
bool IsOtherAudioFile(const QString& name);

}  // namespace sonelka
