#pragma once
// Profile (INI) files as the settings store relies on them: section and key
// names match without regard to case, every other line of the file is kept
// byte for byte, the file and the section are made by the first write (the
// user's settings folder too, see SettingsPath.h), an empty value is written
// as "key=", values read back are cut to 1023 characters, and a write goes
// through a temporary file and a rename so that an interrupted write never
// leaves a broken file. Main thread only.
#include <string>

namespace platform {

// The value, or def when the file, the section or the key is missing.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& fileName);
// False when the file cannot be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName);

// The accessor: remembers the path and touches no file until a read or write.
class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // Raises Exception "nach <path> kann nicht geschrieben werden" on failure.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

 private:
  std::string fileName_;
};

}  // namespace platform
