#pragma once
// The settings store: string values of the one section "LastFile" of an INI
// file. Main thread only; at most one manager is open at a time because all
// share the module's one accessor.
#include <memory>
#include <string>

#include "platform/IniFile.h"

struct OIniManager {
  std::string FileName;
  bool IsOpen = false;

  void Init(const std::string& fileName);
  void Open();
  void Close();
  void WriteString(const std::string& Key, const std::string& Value);  // raises on a refused write
  void ReadString(const std::string& Key, std::string& Value);  // leaves Value alone when closed
};

// The module's accessor: made by Open, freed by Close.
extern std::unique_ptr<platform::TIniFile> IniFile;
