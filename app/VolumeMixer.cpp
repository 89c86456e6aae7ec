/*
 * Opens a volume mixer by trying a fixed list of programs in turn until one starts.
 */
#include "app/VolumeMixer.h"

#include <QProcess>

namespace sonelka {

std::vector<QStringList> DefaultMixerCommands() {
  return {{"pavucontrol"},
          {"pavucontrol-qt"},
          {"pwvucontrol"},
          {"kmix"},
          {"gnome-control-center", "sound"},
          {"xfce4-mixer"},
          {"mate-volume-control"}};
}

bool StartFirstProgram(const std::vector<QStringList>& commands) {
  for (const QStringList& command : commands) {
    if (command.isEmpty()) continue;
    // A program that is not installed fails to start, which moves on to the next; mid(1) is empty
    // for a bare name.
    if (QProcess::startDetached(command.first(), command.mid(1))) return true;
  }
  return false;
}

}  // namespace sonelka
