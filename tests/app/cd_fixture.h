#pragma once
// Window tests of what the playlist learns about its titles. Titles are WAV
// headers of any format followed by silence; the files are sparse, so a
// 74-minute title costs no disk and no time to write.
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <cstdint>
#include <string>

#include "TitleSamples.h"
#include "WindowFixture.h"
#include "app/CdTexts.h"
#include "app/PlaylistInfo.h"

namespace cd {

struct Format {
  std::uint32_t rate;
  std::uint16_t bits;
  std::uint16_t channels;
};
constexpr Format kCdAudio{44100, 16, 2};

// A PCM header whose "data" chunk holds dataBytes, in a file of fileBytes.
inline std::string WavHeader(Format f, std::uint32_t dataBytes, std::uint32_t fileBytes) {
  using player::PutLE;
  const std::uint32_t align = f.channels * f.bits / 8;
  std::string out = "RIFF";
  PutLE(out, fileBytes - 8, 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);
  PutLE(out, f.channels, 2);
  PutLE(out, f.rate, 4);
  PutLE(out, f.rate * align, 4);
  PutLE(out, align, 2);
  PutLE(out, f.bits, 2);
  out += "data";
  PutLE(out, dataBytes, 4);
  return out;
}

class CdWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    MakeFolder("music");
    StartDir = StdPath("music");
  }

  QString Music(const QString& name) const { return Path("music/" + name); }

  // music/<name>: a header and dataBytes of sound. fileBytes, when given,
  // cuts or pads the file to that size; the RIFF size always matches the
  // file, so only the "data" chunk tells of a cut.
  void WriteTitle(const QString& name, Format format, std::int64_t dataBytes,
                  std::int64_t fileBytes = -1) const {
    constexpr std::int64_t kHeaderBytes = 44;
    if (fileBytes < 0) fileBytes = kHeaderBytes + dataBytes;
    QFile file(Music(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string header = WavHeader(format, static_cast<std::uint32_t>(dataBytes),
                                         static_cast<std::uint32_t>(fileBytes));
    ASSERT_EQ(file.write(header.data(), kHeaderBytes), kHeaderBytes);
    ASSERT_TRUE(file.resize(fileBytes));
  }
  void WriteCdTitle(const QString& name, std::int64_t cdFrames) const {
    WriteTitle(name, kCdAudio, cdFrames * disc::kSectorBytes);
  }
  void WriteText(const QString& name, const QByteArray& text) const {
    QFile file(Music(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // Selects the file in the file list and presses ">>", as a user would.
  void Add(const QString& name) {
    TFileListBox* files = form_->FileListBox1;
    files->SetDirectory(files->Directory());  // files written after the window opened
    const auto found = files->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    files->setCurrentItem(found.front());
    form_->AddButton->click();
  }
  void SelectEntry(int row) { form_->ListBox1->setCurrentRow(row); }

  // What a file manager's drag sends to the playlist as it enters; whether
  // the playlist takes it.
  bool Drag(const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter({20, 20}, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(form_->ListBox1->viewport(), &enter);
    return enter.isAccepted();
  }
  // The drag, then the drop if the playlist took the drag.
  bool Drop(const QList<QUrl>& urls) {
    if (!Drag(urls)) return false;
    QMimeData mime;
    mime.setUrls(urls);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(form_->ListBox1->viewport(), &drop);
    return drop.isAccepted();
  }

  // Serves the event loop until every read has come back; false after a
  // generous bound.
  bool WaitForReads() {
    sonelka::PlaylistInfo& info = form_->Playlist();
    return QTest::qWaitFor([&] { return info.ReadsInFlight() == 0 && info.Total().Pending == 0; },
                           30000);
  }

  QStringList Entries() const {
    QStringList texts;
    for (int row = 0; row < form_->ListBox1->count(); ++row) {
      texts << form_->ListBox1->item(row)->text();
    }
    return texts;
  }
  // The tooltip's first two lines: the path and what the title is.
  QString ToolTipOf(int row) const { return FullToolTipOf(row).section('\n', 0, 1); }
  // With the track's number, start and problems on the disc.
  QString FullToolTipOf(int row) const {
    return form_->Playlist().ToolTipOf(form_->ListBox1->item(row));
  }
  bool EntryMarked(int row) const { return form_->Playlist().IsMarked(form_->ListBox1->item(row)); }
  // The label as it is once the event loop has laid the disc out.
  QString TotalText() const {
    form_->Playlist().Update();
    return form_->CdTotalLabel->text();
  }
  bool TotalMarked() const {
    return form_->CdTotalLabel->palette().color(QPalette::WindowText) == sonelka::WarningColour();
  }
};

}  // namespace cd
