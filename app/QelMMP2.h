#pragma once
// The main window TForm1 and the unit's globals: the remembered folder
// StartDir and the settings manager it is kept with. Main thread only.
#include <QListWidget>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/LongBool.h"
#include "app/Player.h"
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
struct PlaylistActions;
struct PlaylistWindow;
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
// device. Its player makes and frees them, and decides what plays.
class TForm1 : public QWidget, public platform::TComponent {
  Q_OBJECT

  // The playlist as the player sees it (PlayerGlue.cpp).
  class Titles final : public sonelka::TitleList {
   public:
    explicit Titles(TForm1& form) : form_(form) {}
    int Count() const override;
    std::string PathAt(int row) const override;
    int Selected() const override;
    void Select(int row) override;
    TitleSpan SpanAt(int row) const override;

   private:
    TForm1& form_;
  };
  // First of the members: the player's fields below are its own.
  Titles titles_{*this};
  sonelka::Player player_;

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

  // The player's, under the names the window has always had.
  std::uint16_t& CurrentIndex = player_.CurrentIndex;
  LongBool DirTracking = LongFalse;  // while true, folder changes are copied to StartDir
  LongBool& SoundOpen = player_.SoundOpen;
  LongBool& Paused = player_.Paused;
  LongBool& UserStopped = player_.UserStopped;
  TDSoundStreamBuffer*& StreamBuffer = player_.StreamBuffer;
  std::string& CurrentFile = player_.CurrentFile;

  // What Button5 tries, in order (tests replace it).
  std::vector<QStringList> MixerCommands;

  // Handlers; each ignores its Sender.
  void FormCreate(QObject* Sender);
  void FormActivate(QObject* Sender);
  void ChangeDirListe(QObject* Sender);
  void Button5Click(QObject* Sender);
  void HelpButtonClick(QObject* Sender);
  void FormDestroy(QObject* Sender);

  // The sound set-up and the transport of the current title, as the
  // player does them (Player.h).
  bool InitSound() { return player_.InitSound(); }
  void FreeSound() { player_.FreeSound(); }
  bool CheckResult(const std::string& Context, HRESULT Result) {
    return player_.CheckResult(Context, Result);
  }
  void LoadTitle(platform::TObject* Sender) { player_.LoadTitle(Sender); }
  void MaxEventsExceeded(platform::TObject* Sender) { player_.MaxEventsExceeded(Sender); }
  void CloseSound() { player_.CloseSound(); }
  void OpenTitle() { player_.OpenTitle(); }
  bool OpenSound(const std::string& file, int rowToSelect) {
    return player_.OpenSound(file, rowToSelect);
  }
  void StartPlay() { player_.StartPlay(); }
  void StopSound() { player_.StopSound(); }
  void PauseSound() { player_.PauseSound(); }
  void BufferNotify(platform::TObject* Sender) { player_.BufferNotify(Sender); }
  // What plays, apart from the window.
  sonelka::Player& Player() { return player_; }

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
  // The handlers the playlist's keys, drops and drags run (PlaylistHandlers.cpp).
  sonelka::PlaylistActions PlaylistActions();
  // The window as the playlist's commands reach it.
  sonelka::PlaylistWindow PlaylistWindow();
  void ConnectPreview();
  // The player's reports, shown in the buttons (PlayerGlue.cpp).
  void ConnectPlayer();

  // The enabled states of the buttons, after each kind of step, and the
  // volume bar, which follows SoundOpen (TransportButtons.cpp).
  enum class ButtonEvent { Created, Started, Added, Deleted, DeletedAll, Stopped, NextPressed };
  void ShowButtonsAfter(ButtonEvent event);
  // After Next or Start's advance: what the buttons show for what happened.
  void ShowAdvance(sonelka::Player::Advance advance);
  void ShowSoundOpen(bool open);

  bool folderErrorShown_ = false;  // a folder that cannot be entered is reported once
  // Members, not child objects: they go before the controls they watch.
  std::unique_ptr<sonelka::PlaylistInfo> playlistInfo_;
  // After the info: its measurements run on the info's pool.
  std::unique_ptr<sonelka::PlaylistLevels> playlistLevels_;
  std::unique_ptr<sonelka::PlaylistInput> playlistInput_;
  std::unique_ptr<sonelka::PlaylistCommands> playlistCommands_;
};

// The program's main window while it exists, else null.
extern TForm1* Form1;

// The about text: three lines, carriage returns between them.
extern const char* const AboutText;
