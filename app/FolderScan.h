#pragma once
// Reading folders for the browsing controls. Large folders must list fast,
// so entries are read with readdir and its entry kinds, not a stat apiece.
#include <QString>
#include <QStringList>

namespace sonelka {

// The regular files of a folder whose names match a glob mask without
// regard to case, sorted by name without regard to case. Hidden (dot)
// files are left out. Empty when the folder cannot be read.
QStringList ListMatchingFiles(const QString& folder, const QString& mask);
// The same for the names that match any of the masks.
QStringList ListMatchingFiles(const QString& folder, const QStringList& masks);

// The subfolders of a folder, sorted and without hidden ones, as above.
QStringList ListSubfolders(const QString& folder);

// Whether a folder exists and may be listed and entered.
bool CanEnterFolder(const QString& folder);

// The absolute path cleaned: no "." or "..", no doubled or trailing "/".
// "" for a relative or empty path.
QString CleanFolderPath(const QString& path);

// The folder above; "/" stays "/".
QString ParentFolder(const QString& folder);

// folder + "/" + name, the separator not doubled.
QString JoinPath(const QString& folder, const QString& name);

}  // namespace sonelka
