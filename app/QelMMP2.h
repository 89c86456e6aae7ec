#pragma once
// The main window TForm1 and the unit's globals: the remembered folder
// StartDir and the settings manager it is kept with. Main thread only.
#include <QListWidget>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "app/LongBool.h"
#include "app/Volumes.h"
#include "settings/Qel_ini.h"

class QLabel;
class QPushButton;
class QScrollBar;
class TDriveComboBox;
class TDirectoryListBox;
class TFileListBox;
class TDSoundStreamBuffer;

// The folder the folder list showed last: a full path, no trailing "/"
// except for a volume's root; empty when nothing is remembered.
extern std::string StartDir;
// The program's one settings manager; its FileName is the INI path from
// LoadStartDir on.
extern OIniManager IniManager;

// Reads StartDir from the INI file beside the program. Runs once per
// process; later calls do nothing.
void LoadStartDir();
// Writes StartDir back and empties it. Runs once per process; later calls do
// nothing. A refused write is shown, not raised.
void SaveStartDir();

// The INI path of a program folder: the folder + "/QEL_PLAY.INI", the
// separator always added.
std::string IniFileNameIn(const std::string& programFolder);

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Creates the controls and runs FormCreate; shows nothing yet.
  explicit TForm1(TVolumes volumes = TVolumes::Mounted(), QWidget* parent = nullptr);
  // Runs FormDestroy before the controls go.
  ~TForm1() override;

  // Shows the window and runs its first activation.
  void ShowAndActivate();

  // The controls, in the order of their declaration; owned by the window.
  TDriveComboBox* DriveComboBox1 = nullptr;
  TDirectoryListBox* DirectoryListBox1 = nullptr;
  TFileListBox* FileListBox1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* AddButton = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QPushButton* DelButton = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* DelAllButton = nullptr;
  QPushButton* StartButton = nullptr;
  QPushButton* PauseButton = nullptr;
  QPushButton* StopButton = nullptr;
  QPushButton* WeiterButton = nullptr;
  QScrollBar* VolumeBar = nullptr;
  QPushButton* HelpButton = nullptr;

  std::uint16_t CurrentIndex = 0;
  LongBool DirTracking = LongFalse;  // while true, folder changes are copied to StartDir
  LongBool SoundOpen = LongFalse;
  LongBool Paused = LongFalse;
  LongBool UserStopped = LongFalse;
  TDSoundStreamBuffer* StreamBuffer = nullptr;
  std::string CurrentFile;

  // What Button5 tries, in order (tests replace it).
  std::vector<QStringList> MixerCommands;

  // Handlers; each ignores its Sender.
  void FormCreate(QObject* Sender);
  void FormActivate(QObject* Sender);
  void ChangeDirListe(QObject* Sender);
  void Button5Click(QObject* Sender);
  void HelpButtonClick(QObject* Sender);
  void FormDestroy(QObject* Sender);

 signals:
  // The user (or the system) closed the window.
  void Closed();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls(const TVolumes& volumes);
  void ConnectHandlers();
  template <typename Enter>
  void EnterStartDir(Enter enter);

  bool folderErrorShown_ = false;  // a folder that cannot be entered is reported once
};

// The program's main window while it exists, else null.
extern TForm1* Form1;

// The about text: three lines, carriage returns between them.
extern const char* const AboutText;
