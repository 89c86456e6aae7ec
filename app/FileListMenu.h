#pragma once
// The file list's context menu: "Alle Audiodateien zeigen" lists FLAC,
// Ogg, Opus, MP3 and AIFF files beside the WAV files. The choice is kept in
// QEL_PLAY.INI, section [Dateiliste], key AlleAudiodateien ("1" or "0",
// off by default). Main thread only.
#include <QObject>

class QAction;
class TFileListBox;

namespace sonelka {

class FileListMenu : public QObject {
 public:
  static constexpr const char* kIniSection = "Dateiliste";
  static constexpr const char* kAllAudioKey = "AlleAudiodateien";

  // Shows the stored choice at once; the list owns the menu.
  FileListMenu(TFileListBox* files, QObject* parent);
  QAction* AllAudioAction() const { return allAudio_; }

 private:
  void SetAllAudio(bool on);

  TFileListBox* files_;
  QAction* allAudio_ = nullptr;
};

}  // namespace sonelka
