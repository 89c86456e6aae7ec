/*
 * Turns what is known of each title and of the whole disc into the window's German texts and its
 * warning marks. Lengths come in as CD sectors and are shown as minutes and seconds. TitleToolTip
 * puts a title's info line and its track's problems together, CdTotalToolTip sets the total
 * against both disc sizes, and IsMarked and IsTooLong decide on warnings. Nothing is kept between
 * calls.
 */
#include "app/CdTexts.h"

#include <QStringList>

#include "disc/Texts.h"

namespace sonelka {

namespace {

QString Grouped(std::int64_t number) { return QString::fromStdString(disc::Grouped(number)); }

QString ChannelsText(int channels) {
  if (channels == 1) return "Mono";
  if (channels == 2) return "Stereo";
  return QString("%1 Kanäle").arg(channels);
}

QString FormatText(const TitleInfo& info) {
  return QString("%1 Hz, %2 Bit, %3")
      .arg(Grouped(info.SamplesPerSec))
      .arg(info.BitsPerSample)
      .arg(ChannelsText(info.Channels));
}

// Time shown as used is rounded up and time shown as left is rounded down,
// so that a list never reads as fitting a disc it does not fit.
std::int64_t SecondsUp(std::int64_t sectors) {
  return (sectors + disc::kSectorsPerSecond - 1) / disc::kSectorsPerSecond;
}

QString FramesText(std::int64_t frames) {
  return Grouped(frames) + (frames == 1 ? " Frame" : " Frames");
}

// A remainder of exactly 0 still fits. With 75 sectors to the second, 100 frames left read as
// 0:01, while 100 frames too many read as 0:02.
QString DiscLine(int minutes, std::int64_t capacity, std::int64_t used) {
  const std::int64_t left = capacity - used;
  if (left >= 0) {
    return QString("Frei auf %1 Minuten: %2 (%3)")
        .arg(minutes)
        .arg(MinutesText(left / disc::kSectorsPerSecond), FramesText(left));
  }
  return QString("Zu lang für %1 Minuten: %2 (%3)")
      .arg(minutes)
      .arg(MinutesText(SecondsUp(-left)), FramesText(-left));
}

QString InfoLine(const TitleInfo& info) {
  switch (info.State) {
    case TitleInfo::Reading::Pending:
      return "…";
    case TitleInfo::Reading::Refused:
      // A title refused for burning can still be exported; its length and conversion then follow
      // the reason on a second line.
      if (info.ExportOnly) {
        return QString::fromStdString(info.Reason) + '\n' + MinutesText(SecondsUp(info.CdFrames)) +
               ", " + QString::fromStdString(info.Conversion);
      }
      return QString::fromStdString(info.Reason);
    case TitleInfo::Reading::Known:
      break;
  }
  const QString length = MinutesText(SecondsUp(info.CdFrames));
  if (IsCdAudio(info)) return length + ", " + FormatText(info);
  // A FLAC, MP3, ... title: what it is and that it is converted.
  if (!info.Conversion.empty()) return length + ", " + QString::fromStdString(info.Conversion);
  return length + ", Kein CD-Audio-Format: " + FormatText(info);
}

// The info line already says what is wrong with the file itself.
bool SaidByTheInfoLine(disc::Problem problem) {
  return problem == disc::Problem::NotCdAudio || problem == disc::Problem::NotAWave ||
         problem == disc::Problem::ExportOnly;
}

}  // namespace

QColor WarningColour() { return QColor(0xC0, 0x00, 0x00); }

QString MinutesText(std::int64_t seconds) {
  return QString::fromStdString(disc::MinutesText(seconds));
}

bool IsMarked(const TitleInfo& info, const disc::Track* track) {
  // Asked first, so a title still being read is not marked even if its track already has problems.
  if (info.State == TitleInfo::Reading::Pending) return false;
  if (info.State == TitleInfo::Reading::Refused || !IsCdAudio(info)) return true;
  return track && !track->Problems.empty();
}

QString TitleToolTip(const QString& path, const TitleInfo& info, int number,
                     const disc::Track* track) {
  QString text = path + '\n' + InfoLine(info);
  if (!track) return text;
  text += QString("\nTitel %1, Beginn auf der CD: %2")
              .arg(number)
              .arg(QString::fromStdString(disc::MsfText(track->Start)));
  // A pending title shows its number and start but not yet its problems.
  if (info.State == TitleInfo::Reading::Pending) return text;
  for (const disc::Problem problem : track->Problems) {
    if (!SaidByTheInfoLine(problem))
      text += '\n' + QString::fromStdString(disc::ProblemText(*track, problem));
  }
  return text;
}

// A total of exactly 80 minutes still fits, in step with DiscLine.
bool IsTooLong(const CdTotal& total) { return total.Sectors > disc::kDisc80Sectors; }

QString CdTotalText(const CdTotal& total) {
  // Exactly 74 minutes is still set against 74:00; one sector more switches to 80:00. There is no
  // larger size, so a total of 81 minutes reads "81:00 / 80:00".
  const std::int64_t capacity =
      total.Sectors > disc::kDisc74Sectors ? disc::kDisc80Sectors : disc::kDisc74Sectors;
  return MinutesText(SecondsUp(total.Sectors)) + " / " +
         MinutesText(capacity / disc::kSectorsPerSecond);
}

QString PauseText(disc::Pause pause) {
  return QString("Pause zwischen Titeln: ") +
         (pause == disc::Pause::TwoSeconds ? "2 Sekunden" : "keine");
}

QString CdTotalToolTip(const CdTotal& total) {
  QStringList lines;
  lines << QString("Gesamt: %1 (%2)")
               .arg(MinutesText(SecondsUp(total.Sectors)), FramesText(total.Sectors));
  // Both sizes are listed, so a total of 76 minutes reads as too long for the first and as leaving
  // room on the second.
  lines << DiscLine(74, disc::kDisc74Sectors, total.Sectors);
  lines << DiscLine(80, disc::kDisc80Sectors, total.Sectors);
  lines << PauseText(total.Pause);
  if (total.Pending > 0) lines << QString("Noch nicht gelesen: %1 Titel").arg(total.Pending);
  if (total.Refused > 0) lines << QString("Ohne Länge: %1 Titel").arg(total.Refused);
  for (const std::string& finding : total.Findings) lines << QString::fromStdString(finding);
  return lines.join('\n');
}

}  // namespace sonelka
