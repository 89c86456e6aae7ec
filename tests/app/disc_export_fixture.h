#pragma once
// Window tests of the hand-over to burners: titles in the formats the
// export converts, the dialogs the commands open, and stand-in programs on
// PATH written by the test.
#include <QDir>
#include <QFile>
#include <QTest>
#include <string>

#include "app/DiscCommands.h"
#include "app/PlaylistCommands.h"
#include "cd_fixture.h"

namespace cd {

class DiscExportTest : public CdWindowTest {
 protected:
  void SetUp() override {
    CdWindowTest::SetUp();
    formerPath_ = qgetenv("PATH");
    MakeFolder("bin");
  }
  void TearDown() override {
    CdWindowTest::TearDown();
    qputenv("PATH", formerPath_);
  }

  // Puts the test's bin folder first on PATH; alone, when alone is true (no
  // installed burner is found then).
  void UseBin(bool alone) const {
    qputenv("PATH", (Path("bin") + (alone ? QString() : ':' + formerPath_)).toLocal8Bit());
  }
  // bin/<name>: an executable script.
  void WriteProgram(const QString& name, const QString& script) const {
    QFile file(Path("bin/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

  // music/<name>: an extensible header (as a DAW writes one) of 16- or
  // 24-bit PCM, or a 32-bit float header; silence of the given length. The
  // player's reader refuses both; the export converts them.
  void WriteMaster(const QString& name, std::uint32_t rate, std::uint16_t bits, bool isFloat,
                   double seconds) const {
    using player::PutLE;
    const std::uint16_t channels = 2;
    const std::uint32_t align = channels * bits / 8u;
    const auto dataBytes = static_cast<std::uint32_t>(seconds * rate) * align;
    std::string fmt;
    PutLE(fmt, isFloat ? 3 : 0xFFFE, 2);
    PutLE(fmt, channels, 2);
    PutLE(fmt, rate, 4);
    PutLE(fmt, rate * align, 4);
    PutLE(fmt, align, 2);
    PutLE(fmt, bits, 2);
    if (!isFloat) {
      PutLE(fmt, 22, 2);
      PutLE(fmt, bits, 2);  // valid bits
      PutLE(fmt, 3, 4);     // front left and right
      // KSDATAFORMAT_SUBTYPE_PCM
      PutLE(fmt, 1, 4);
      fmt += std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    }
    std::string out = "RIFF";
    PutLE(out, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + dataBytes), 4);
    out += "WAVEfmt ";
    PutLE(out, static_cast<std::uint32_t>(fmt.size()), 4);
    out += fmt + "data";
    PutLE(out, dataBytes, 4);
    QFile file(Music(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out.data(), static_cast<qint64>(out.size()));
    ASSERT_TRUE(file.resize(static_cast<qint64>(out.size() + dataBytes)));
  }

  sonelka::DiscCommands& Disc() const { return form_->Commands().Disc(); }

  // The dialog of type T the last command opened; null when none is open.
  template <typename T>
  T* Dialog() const {
    T* found = nullptr;
    for (T* dialog : form_->findChildren<T*>()) {
      if (dialog->isVisible()) found = dialog;
    }
    return found;
  }

  QString ReadAll(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "<none>";
  }

 private:
  QByteArray formerPath_;
};

}  // namespace cd
