#include "app/QelMMP2.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <utility>

#include "app/DirectoryListBox.h"
#include "app/DiscCommands.h"
#include "app/DriveComboBox.h"
#include "app/FileListMenu.h"
#include "app/PathText.h"
#include "app/PlaylistCommands.h"
#include "app/PlaylistDelegate.h"
#include "app/PlaylistInfo.h"
#include "app/PlaylistInput.h"
#include "app/PlaylistLevels.h"
#include "app/VolumeMixer.h"
#include "platform/Exception.h"
#include "platform/MessageHook.h"
#include "platform/ProgramPath.h"
#include "platform/SettingsPath.h"
#include "platform/qt/QtMessageBox.h"

std::string StartDir;
OIniManager IniManager;
TForm1* Form1 = nullptr;

const char* const AboutText =
    "Dieser Player wurde in C++20 mit Qt 6 Widgets und SDL2 programmiert.\r"
    "Er verwendet eine eigene, an DirectSound angelehnte Sound-Engine.\r"
    "\r"
    "Sonelka 2.01, Dezember 2026";

namespace {

const char* const kPathKey = "Pfad";

QString ToQString(const std::string& path) { return sonelka::PathText(path); }
std::string ToStdString(const QString& path) { return sonelka::PathBytes(path); }

}  // namespace

std::string IniFileNameIn(const std::string& programFolder) {
  return programFolder + "/QEL_PLAY.INI";
}

void LoadStartDir() {
  static bool done = false;
  if (std::exchange(done, true)) return;
  IniManager.Init(IniFileNameIn(platform::SettingsFolder(platform::ProgramFolder())));
  IniManager.Open();
  std::string value;
  IniManager.ReadString(kPathKey, value);
  StartDir = value;
  IniManager.Close();
}

void SaveStartDir() {
  static bool done = false;
  if (std::exchange(done, true)) return;
  IniManager.Open();
  try {
    IniManager.WriteString(kPathKey, StartDir);
  } catch (const std::exception& e) {
    // The program still ends normally; only this run's folder is lost.
    platform::ShowMessage(e.what());
  }
  IniManager.Close();
  StartDir.clear();
  IniManager.FileName.clear();
}

TForm1::TForm1(sonelka::Volumes volumes, QWidget* parent)
    : QWidget(parent),
      TComponent(nullptr),
      // Attenuation in hundredths of a decibel: the bar's right end is full level.
      player_(*this, static_cast<QWidget*>(this), titles_,
              [this] { return VolumeBar->value() - VolumeBar->maximum(); }),
      MixerCommands(sonelka::DefaultMixerCommands()) {
  CreateControls(volumes);
  ConnectPlayer();
  ConnectHandlers();
  playlistInfo_ = std::make_unique<sonelka::PlaylistInfo>(ListBox1, CdTotalLabel);
  playlistLevels_ =
      std::make_unique<sonelka::PlaylistLevels>(ListBox1, CdTotalLabel, *playlistInfo_);
  ListBox1->setItemDelegate(new sonelka::PlaylistDelegate(ListBox1, playlistInfo_.get(), 13));
  playlistInput_ =
      std::make_unique<sonelka::PlaylistInput>(FileListBox1, ListBox1, PlaylistActions());
  playlistCommands_ = std::make_unique<sonelka::PlaylistCommands>(PlaylistWindow());
  new sonelka::FileListMenu(FileListBox1, this);
  connect(&Commands().Disc(), &sonelka::DiscCommands::stopPlayback, this, [this] {
    // As a click on Stop would: the handler runs only where the button is on.
    if (StopButton->isEnabled()) StopButton->click();
  });
  ConnectPreview();  // after the commands: it joins their context menu
  platform::qt::RunHandler([this] { FormCreate(this); });
}

TForm1::~TForm1() {
  platform::qt::RunHandler([this] { FormDestroy(this); });
}

void TForm1::ConnectHandlers() {
  connect(DirectoryListBox1, &TDirectoryListBox::Changed, this,
          [this] { platform::qt::RunHandler([this] { ChangeDirListe(DirectoryListBox1); }); });
  connect(Button5, &QPushButton::clicked, this,
          [this] { platform::qt::RunHandler([this] { Button5Click(Button5); }); });
  connect(HelpButton, &QPushButton::clicked, this,
          [this] { platform::qt::RunHandler([this] { HelpButtonClick(HelpButton); }); });
  ConnectPlaylistHandlers();
}

void TForm1::ShowAndActivate() {
  show();
  activateWindow();
  // The first activation belongs to showing the window; without a window
  // manager to hand out the focus no activation event would ever come.
  platform::qt::RunHandler([this] { FormActivate(this); });
}

void TForm1::FormCreate(QObject*) {
  CurrentIndex = 0;
  DirTracking = LongFalse;
  if (StartDir.empty()) StartDir = platform::ProgramFolder();
  EnterStartDir([this](const QString& folder) {
    const QString drive = DriveComboBox1->Volumes().DriveOf(folder);
    if (drive.isEmpty()) throw EInOutError(CannotEnterFolderText(folder));
    DriveComboBox1->SetDrive(drive);
    DirectoryListBox1->SetDrive(drive);
    DirectoryListBox1->SetDirectory(folder);
  });
  DirectoryListBox1->Refresh();
  SoundOpen = LongFalse;
  ShowSoundOpen(false);
  Paused = LongFalse;
  ShowButtonsAfter(ButtonEvent::Created);
  VolumeBar->setMaximum(2000);
  VolumeBar->setMinimum(0);
  VolumeBar->setValue(VolumeBar->maximum());
}

void TForm1::FormActivate(QObject*) {
  EnterStartDir([this](const QString& folder) { DirectoryListBox1->SetDirectory(folder); });
  DirectoryListBox1->Refresh();
  DirTracking = LongTrue;
}

// Points the browsing controls at StartDir. A folder that cannot be entered
// (gone, on a volume that is gone, or not a full path) is reported once per
// run, and the window opens in the program's folder instead, as for an
// empty StartDir, so that the stale folder is not written back at the end.
template <typename Enter>
void TForm1::EnterStartDir(Enter enter) {
  try {
    enter(ToQString(StartDir));
    return;
  } catch (const EInOutError&) {
    if (!std::exchange(folderErrorShown_, true)) platform::qt::ShowCurrentException();
  }
  // "/" when even the program's own folder has gone.
  for (const std::string& fallback : {platform::ProgramFolder(), std::string("/")}) {
    StartDir = fallback;
    try {
      enter(ToQString(StartDir));
      return;
    } catch (const EInOutError&) {
    }
  }
}

void TForm1::ChangeDirListe(QObject*) {
  if (IsTrue(DirTracking)) StartDir = ToStdString(DirectoryListBox1->Directory());
}

void TForm1::Button5Click(QObject*) {
  // Whether a mixer started is not shown: the desktop reports its own failures.
  sonelka::StartFirstProgram(MixerCommands);
}

void TForm1::HelpButtonClick(QObject*) { platform::ShowMessage(AboutText); }

void TForm1::FormDestroy(QObject*) {
  if (IsTrue(SoundOpen)) FreeSound();
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
    platform::qt::RunHandler([this] { FormActivate(this); });
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit Closed();
}
