#pragma once
// A window test: a temporary folder holding a small tree, StartDir pointed
// into it, message boxes recorded instead of shown, and two drives: "/" and
// a folder of the tree standing in for a second volume.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/DirectoryListBox.h"
#include "app/DriveComboBox.h"
#include "app/FileListBox.h"
#include "app/QelMMP2.h"
#include "platform/MessageHook.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '[' << texts.join(", ").toStdString() << ']';
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    root_ = QDir::cleanPath(temp_.path());
    formerHandler_ =
        platform::SetMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    StartDir.clear();
  }

  void TearDown() override {
    form_.reset();
    platform::SetMessageHandler(formerHandler_);
    StartDir.clear();
  }

  // A path inside the temporary folder.
  QString Path(const QString& relative) const { return root_ + '/' + relative; }
  std::string StdPath(const QString& relative) const { return Path(relative).toStdString(); }

  void MakeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(Path(relative))); }
  void MakeFile(const QString& relative) const {
    QFile file(Path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  // "/" and the folder "vol2" of the tree as the machine's drives.
  sonelka::Volumes TestVolumes() const {
    return sonelka::Volumes({{"/", "/"}, {Path("vol2"), "vol2"}});
  }

  // Creates the window (FormCreate runs) and, when asked, shows it.
  TForm1& Open(bool show = true) {
    form_ = std::make_unique<TForm1>(TestVolumes());
    if (show) form_->ShowAndActivate();
    return *form_;
  }

  QTemporaryDir temp_;
  QString root_;
  std::vector<std::string> messages_;
  std::unique_ptr<TForm1> form_;

 private:
  platform::MessageHandler formerHandler_;
};
