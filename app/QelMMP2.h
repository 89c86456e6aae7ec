#pragma once
// The main window TForm1 and the unit's globals: the remembered folder
// StartDir and the settings manager it is kept with. Main thread only.
#include <QListWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/LongBool.h"
#include "app/Volumes.h"
#include "platform/Component.h"
#include "platform/WinTypes.h"
#include "settings/Qel_ini.h"

class QLabel;
class QPushButton;
class QScrollBar;
class TDriveComboBox;
class TDirectoryListBox;
class TFileListBox;
class TDSoundStreamBuffer;
namespace sonelka {
class PlaylistCommands;
class PlaylistInfo;
class PlaylistLevels;
class PlaylistInput;
}  // namespace sonelka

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

// The window owns the sound set-up: the device component and the stream
// buffer are its components, which is what registers the buffer with the
// device.
class TForm1 : public QWidget, public platform::TComponent {
  Q_OBJECT

 public:
  // Creates the controls and runs FormCreate; shows nothing yet.
  explicit TForm1(sonelka::Volumes volumes = sonelka::Volumes::Mounted(),
                  QWidget* parent = nullptr);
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
  // The playlist's total against a CD, right of "Abspielliste".
  QLabel* CdTotalLabel = nullptr;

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

  // The sound set-up of one title (SoundSetup.cpp). InitSound answers
  // whether the set-up is complete; a failed one is freed again, so that the
  // next attempt starts afresh.
  bool InitSound();
  void FreeSound();
  bool CheckResult(const std::string& Context, HRESULT Result);
  void LoadTitle(platform::TObject* Sender);  // also the buffer's OnRestore
  void MaxEventsExceeded(platform::TObject* Sender);

  // Opening, starting, pausing, stopping and closing the current title
  // (Transport.cpp).
  void CloseSound();
  void OpenTitle();
  // The set-up of one file, all or nothing whatever is raised; selects the
  // row (none when negative) once a device stands. False when no device
  // could be made, which has been shown.
  bool OpenSound(const std::string& file, int rowToSelect);
  void StartPlay();
  void StopSound();
  void PauseSound();
  // The stream buffer's OnNotify; Sender is that buffer. Runs in the main
  // thread, inside a step of the notification thread.
  void BufferNotify(platform::TObject* Sender);

  // The playlist's and the transport buttons' handlers (PlaylistHandlers.cpp).
  void FileListBox1DblClick(QObject* Sender);  // the Start button
  void AddButtonClick(QObject* Sender);        // ">>" and the file list's double-click
  // Appends one title and sets the buttons as ">>" does (also for drops).
  void AddTitle(const QString& path);
  void DelButtonClick(QObject* Sender);
  void DelAllButtonClick(QObject* Sender);
  void PauseButtonClick(QObject* Sender);
  void StopButtonClick(QObject* Sender);
  void WeiterButtonClick(QObject* Sender);
  void VolumeBarChange(QObject* Sender);

  // Moves the entry at row `from` to row `to` (rows of the list as it is
  // and as it will be). The current title's place follows it, so the next
  // advance goes to the entry after it in the new order; what plays goes on
  // (PlaylistMove.cpp).
  void MoveEntry(int from, int to);

  // "Übergang anhören" (Ctrl+T, the playlist's context menu): stops as Stop
  // does and plays the end of the entry before row, the pause the disc puts
  // between them and the start of row's entry; a second request ends it
  // (TransitionPreview.cpp).
  void PreviewTransition(int row);

  // What is known of the playlist's titles, and their total against a CD.
  sonelka::PlaylistInfo& Playlist() { return *playlistInfo_; }
  // The titles' loudness, peaks and clipping, measured in the background.
  sonelka::PlaylistLevels& Levels() { return *playlistLevels_; }
  // Opening and saving lists, the pause setting, moving by key.
  sonelka::PlaylistCommands& Commands() { return *playlistCommands_; }

 signals:
  // The user (or the system) closed the window.
  void Closed();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Past its first size, the file list and the playlist grow with the
  // window (QelMMP2Layout.cpp).
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls(const sonelka::Volumes& volumes);
  void ConnectHandlers();
  template <typename Enter>
  void EnterStartDir(Enter enter);
  void ConnectPlaylistHandlers();
  void ConnectPreview();
  void PlayPreview(const std::string& clip);
  // Ends a preview under way and leaves the window as after Stop; false
  // when none was under way.
  bool EndPreview();

  // Moving on after a title end or a title that cannot play (Transport.cpp).
  // They report what happened; the handler that called decides what the
  // buttons show.
  enum class Advance { Playing, NoSetUp, AllFailed, EmptyList };
  Advance AdvanceAndPlay();
  enum class TitleFailure { TryNext, GiveUp };
  TitleFailure TitleFailed(const std::string& textToShow);
  void GoOnAfterFailedTitle(const std::string& textToShow);
  void ShowAdvance(Advance advance);

  // The enabled states of the buttons, after each kind of step, and the
  // volume bar, which follows SoundOpen (TransportButtons.cpp).
  enum class ButtonEvent { Created, Started, Added, Deleted, DeletedAll, Stopped, NextPressed };
  void ShowButtonsAfter(ButtonEvent event);
  void SetSoundOpen(bool open);
  // Sets the open title's volume from the bar.
  void ApplyVolume();

  bool folderErrorShown_ = false;  // a folder that cannot be entered is reported once
  // Main thread. Titles that failed one after the other; a whole round of
  // them stops playback instead of trying on for ever.
  int failuresInARow_ = 0;
  // Main thread. Loading the open title failed and said so already.
  bool loadFailureShown_ = false;
  // Main thread. A transition preview plays in the current title's place
  // from a file in a temporary folder of its own; the title stood open
  // before it.
  bool previewing_ = false;
  bool reopenAfterPreview_ = false;
  std::unique_ptr<QTemporaryDir> previewFolder_;
  // Members, not child objects: they go before the controls they watch.
  std::unique_ptr<sonelka::PlaylistInfo> playlistInfo_;
  // After the info: its measurements run on the info's pool.
  std::unique_ptr<sonelka::PlaylistLevels> playlistLevels_;
  std::unique_ptr<sonelka::PlaylistInput> playlistInput_;
  std::unique_ptr<sonelka::PlaylistCommands> playlistCommands_;
};

// Loads FileName into Buffer with the notification flags added to Flags;
// false when an Exception was raised, after showing its message.
bool LoadTitleFile(const std::string& FileName, TDSoundStreamBuffer* Buffer, DWORD Flags);

// The program's main window while it exists, else null.
extern TForm1* Form1;

// The about text: three lines, carriage returns between them.
extern const char* const AboutText;
