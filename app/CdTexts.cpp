#include "app/CdTexts.h"

#include <QLocale>
#include <QStringList>

namespace sonelka {

namespace {

// German digit groups, as in "44.100 Hz", whatever the user's locale.
QString Grouped(std::int64_t number) {
  static const QLocale german(QLocale::German);
  return german.toString(number);
}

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
std::int64_t SecondsUp(std::int64_t frames) {
  return (frames + kCdFramesPerSecond - 1) / kCdFramesPerSecond;
}

QString FramesText(std::int64_t frames) {
  return Grouped(frames) + (frames == 1 ? " Frame" : " Frames");
}

QString DiscLine(int minutes, std::int64_t capacity, std::int64_t used) {
  const std::int64_t left = capacity - used;
  if (left >= 0) {
    return QString("Frei auf %1 Minuten: %2 (%3)")
        .arg(minutes)
        .arg(MinutesText(left / kCdFramesPerSecond), FramesText(left));
  }
  return QString("Zu lang für %1 Minuten: %2 (%3)")
      .arg(minutes)
      .arg(MinutesText(SecondsUp(-left)), FramesText(-left));
}

}  // namespace

QColor WarningColour() { return QColor(0xC0, 0x00, 0x00); }

QString MinutesText(std::int64_t seconds) {
  const QString sign = seconds < 0 ? "-" : "";
  const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
  return sign + QString("%1:%2").arg(magnitude / 60).arg(magnitude % 60, 2, 10, QChar('0'));
}

bool IsMarked(const TitleInfo& info) {
  return info.State == TitleInfo::Reading::Refused ||
         (info.State == TitleInfo::Reading::Known && !IsCdAudio(info));
}

QString TitleToolTip(const QString& path, const TitleInfo& info) {
  switch (info.State) {
    case TitleInfo::Reading::Pending:
      return path + "\n…";
    case TitleInfo::Reading::Refused:
      return path + '\n' + QString::fromStdString(info.Reason);
    case TitleInfo::Reading::Known:
      break;
  }
  const QString length = MinutesText(SecondsUp(info.CdFrames));
  if (IsCdAudio(info)) return path + '\n' + length + ", " + FormatText(info);
  return path + '\n' + length + ", Kein CD-Audio-Format: " + FormatText(info);
}

bool IsTooLong(const CdTotal& total) { return total.Frames > kCd80Frames; }

QString CdTotalText(const CdTotal& total) {
  const std::int64_t disc = total.Frames > kCd74Frames ? kCd80Frames : kCd74Frames;
  return MinutesText(SecondsUp(total.Frames)) + " / " + MinutesText(disc / kCdFramesPerSecond);
}

QString CdTotalToolTip(const CdTotal& total) {
  QStringList lines;
  lines << QString("Gesamt: %1 (%2)")
               .arg(MinutesText(SecondsUp(total.Frames)), FramesText(total.Frames));
  lines << DiscLine(74, kCd74Frames, total.Frames);
  lines << DiscLine(80, kCd80Frames, total.Frames);
  if (total.Pending > 0) lines << QString("Noch nicht gelesen: %1 Titel").arg(total.Pending);
  if (total.Refused > 0) lines << QString("Ohne Länge: %1 Titel").arg(total.Refused);
  return lines.join('\n');
}

}  // namespace sonelka
