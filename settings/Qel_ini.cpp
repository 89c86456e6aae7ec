/*
 * Stores string settings in one section of an INI file, through a single accessor that all
 * managers share. Init names the file, Open builds the accessor by way of the replaceable factory,
 * and Close frees it. Reads and writes on a manager that is not open do nothing.
 */
#include "settings/Qel_ini.h"

#include <exception>
#include <utility>

#include "platform/MessageHook.h"
#include "settings/IniFileFactory.h"

std::unique_ptr<platform::TIniFile> IniFile;

namespace {

const std::string kSection = "LastFile";

settings::IniFileFactory& Factory() {
  // Built on first use, so it is ready even if called during static initialization.
  static settings::IniFileFactory factory;
  return factory;
}

std::unique_ptr<platform::TIniFile> MakeIniFile(const std::string& fileName) {
  if (Factory()) return Factory()(fileName);
  return std::make_unique<platform::TIniFile>(fileName);
}

}  // namespace

namespace settings {

IniFileFactory SetIniFileFactory(IniFileFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

}  // namespace settings

void OIniManager::Init(const std::string& fileName) {
  FileName = fileName;
  IsOpen = false;
}

void OIniManager::Open() {
  if (IsOpen) return;
  IsOpen = true;
  try {
    IniFile = MakeIniFile(FileName);
  } catch (const std::exception&) {
    // The flag was raised before the attempt; taking it back lets a later Open try again.
    IsOpen = false;
    platform::ShowMessage("Fehler beim Laden der Datei\r" + FileName);
  }
}

void OIniManager::Close() {
  if (!IsOpen) return;
  IsOpen = false;
  IniFile.reset();
}

// The accessor is shared: it is checked too, in case another manager closed it.
void OIniManager::WriteString(const std::string& Key, const std::string& Value) {
  if (IsOpen && IniFile) IniFile->WriteString(kSection, Key, Value);
}

void OIniManager::ReadString(const std::string& Key, std::string& Value) {
  if (IsOpen && IniFile) Value = IniFile->ReadString(kSection, Key, "");
}
