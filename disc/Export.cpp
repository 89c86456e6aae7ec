// The export as one transaction: every title checked first, then the
// sheets, the list and the copies written under temporary names, renamed
// only when all of it is there.
#include "disc/Export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "disc/Checks.h"
#include "disc/ExportedDisc.h"
#include "disc/M3u.h"
#include "disc/Texts.h"
#include "disc/TitleRange.h"
#include "disc/detail/Errors.h"
#include "disc/detail/Export.h"
#include "disc/detail/Loudness.h"
#include "levels/Disc.h"
#include "levels/Texts.h"

namespace disc {
namespace {

namespace fs = std::filesystem;
using detail::ErrnoText;

// Thrown by the checks and the writing steps with the message the user gets to read. It does not
// derive from std::exception, so it needs its own handler, which ExportDisc has.
struct Failure {
  std::string Message;
};

std::string Quoted(const std::string& path) { return "„" + ShownText(path, 300) + "“"; }

// Case does not count: "A.WAV" passes. The cast to unsigned char is needed because tolower is
// undefined for negative values, which bytes of a UTF-8 name can be as plain char.
bool EndsInWav(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".wav";
}

// What open() gives a new file: 0666 less the umask, read without changing it.
mode_t NewFileMode() {
  // umask() can only tell the mask by setting it, for the whole process, so files that other
  // threads create meanwhile would get the wrong mode. The status file tells it without that.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The digits after the six characters of "Umask:" are octal, and stoul skips the blank before
    // them. A mask of 0022 gives 0666 & ~0022 = 0644.
    if (line.rfind("Umask:", 0) == 0)
      return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  // Without a readable status file or an Umask line in it, the mode that a mask of 022 would give.
  return 0644;
}

// A title as the export found it.
struct Title {
  // Absolute and normalised, so that comparing strings finds a file that is listed twice. Links
  // are not resolved here.
  std::string Path;
  SourceFormat Format;
  // Settled in steps: CheckTitles sets it by format and name, ApplyGain for a gain, NameFiles for
  // a name the sheets cannot hold. It is final only after NameFiles.
  bool Copy = false;       // not burnt as it is: a CD-ready copy is made
  double GainDb = 0;       // loudness matching's, applied in the copy
  std::string CopyPath;    // final name of the copy
  std::string SheetName;   // as the sheets name the file
  DiscTitleChoice Choice;  // its track's, as asked for
  CdRange Range;           // of the file's CD-ready frames
  DiscTitle Laid;          // as the layout takes it
  // An earlier title of the same file: its copy and gain are this one's.
  std::optional<std::size_t> SameFile;
};

// A file written under a temporary name beside its final one.
struct Staged {
  // Temp is emptied once the file has its final name, which tells Discard to leave it alone.
  std::string Temp, Final;
};

// Good for one Run: the titles, staged files and notes pile up in the members. It keeps references
// to the request and the progress function, so both must outlive it.
class Exporter {
 public:
  Exporter(const ExportRequest& request, const std::function<bool(double)>& progress)
      : request_(request), progress_(progress) {}
  // Cleans up on each way out, be it a cancel, a Failure or another exception. After a complete
  // Commit there is nothing left for it to remove.
  ~Exporter() { Discard(); }

  // The order matters. Checks and layout come before the slow measuring, so a bad list is refused
  // early. Loudness comes before NameFiles, because a gain turns a title into a copy and so
  // changes the name the sheets carry. The sheets need those names, and Commit comes last because
  // it is the first step to touch final names.
  ExportReport Run() {
    folder_ = fs::absolute(request_.Folder).lexically_normal().string();
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    CheckFolder();
    CheckTitles();
    const DiscLayout layout = LayOutTitles();
    if (request_.MatchLoudness && !MatchLoudness()) return Cancel();
    const CdTextProposal* text = ChooseCdText();
    NameFiles();
    CheckCopyFolder();
    WriteSheets(layout, text);
    NoteCueLimits(layout, text);
    // The call with 1.0 is the last chance to cancel: everything is written by then, but still
    // under temporary names.
    if (!WriteCopies() || (progress_ && !progress_(1.0))) return Cancel();
    Commit();
    for (const Title& t : titles_) report_.Files.push_back(t.Copy ? t.CopyPath : t.Path);
    report_.Sectors = layout.TotalSectors;
    report_.Ok = true;
    return report_;
  }
  // What was noted before a failure.
  const std::vector<std::string>& Notes() const { return report_.Notes; }

 private:
  ExportReport Cancel() {
    report_.Cancelled = true;
    report_.Error = "Export abgebrochen";
    return report_;
  }

  std::string Below(const std::string& name) const { return folder_ + '/' + name; }

  void CheckFolder() {
    struct stat st {};
    if (request_.Folder.empty() || ::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw Failure{"Der Exportordner " + Quoted(folder_) + " existiert nicht"};
    // Creating and renaming entries in a folder takes both write and search permission on it.
    if (::access(folder_.c_str(), W_OK | X_OK) != 0) {
      throw Failure{"In den Ordner " + Quoted(folder_) +
                    " kann nicht geschrieben werden: " + ErrnoText(errno)};
    }
    if (request_.Paths.empty()) throw Failure{"Die Liste ist leer: es gibt nichts zu exportieren"};
  }

  // Fills titles_ in the order of request_.Paths, one entry for each, so an index means the same
  // title in both and in request_.Titles and request_.Frames. The first title that fails ends the
  // export.
  void CheckTitles() {
    for (std::size_t i = 0; i < request_.Paths.size(); ++i) {
      Title title;
      title.Path = fs::absolute(request_.Paths[i]).lexically_normal().string();
      const std::string name = "Titel " + Quoted(title.Path);
      if (title.Path.find_first_of("\r\n") != std::string::npos) {
        throw Failure{name +
                      " kann nicht exportiert werden: ein Zeilenumbruch im Namen lässt "
                      "sich in keine Liste schreiben"};
      }
      struct stat st {};
      if (::stat(title.Path.c_str(), &st) != 0) {
        throw Failure{name + " ist nicht mehr da (" + ErrnoText(errno) +
                      "); er wurde gelöscht oder verschoben, seit er in die Liste kam"};
      }
      // Device and inode name the file itself, so CheckNotAnInput knows it again through a link or
      // another spelling of its path.
      inputs_.insert({st.st_dev, st.st_ino});
      std::string damage;
      // No format has two meanings: with a text in damage the file gets that as its message,
      // without one it is simply not readable as audio.
      const std::optional<SourceFormat> format = ProbeSource(title.Path, &damage);
      if (!format && !damage.empty()) throw Failure{name + ": " + damage};
      if (!format) throw Failure{name + " lässt sich nicht als Audiodatei lesen"};
      title.Format = *format;
      if (format->Channels > 2) throw Failure{name + ": " + ConversionText(*format)};
      if (format->NoGapless) report_.Notes.push_back(name + ": MP3 " + kNoGaplessText);
      TakeChoice(title, i, name);
      // Both lengths are in CD frames, not in frames at the file's rate. Titles past the end of
      // request_.Frames are not compared.
      if (i < request_.Frames.size() && request_.Frames[i] != CdFramesOf(*format)) {
        throw Failure{name + " hat sich geändert, seit er in die Liste kam (jetzt " +
                      MsfText(CdFramesOf(*format) / kFramesPerSector) + " lang statt " +
                      MsfText(request_.Frames[i] / kFramesPerSector) + ")"};
      }
      // cdrdao reads only files named *.wav as WAV files.
      title.Copy = !format->CdAudio || !EndsInWav(title.Path);
      // The search stops at the first match, so SameFile points to the first title of that file,
      // which has none itself. For the paths A, B, A, A both later ones get 0. One step therefore
      // leads to the title that holds the copy and gain, and its index is always the lower one.
      for (std::size_t k = 0; k < titles_.size() && !title.SameFile; ++k)
        if (titles_[k].Path == title.Path) title.SameFile = k;
      titles_.push_back(std::move(title));
    }
    if (!request_.Catalogue.empty()) {
      try {
        // The number must already be in the form CatalogueOf returns. One that is valid but
        // written otherwise is thrown as Refused too, so that both cases end in the message below.
        if (CatalogueOf(request_.Catalogue) != request_.Catalogue) throw Refused("");
      } catch (const Refused&) {
        throw Failure{"Die Katalognummer „" + ShownText(request_.Catalogue, 40) +
                      "“ hat nicht 13 Ziffern mit richtiger Prüfziffer"};
      }
    }
  }

  // The title's range, pause, pregaps and index points, checked against
  // its file as it is now.
  void TakeChoice(Title& title, std::size_t i, const std::string& name) const {
    // A title without an entry in request_.Titles keeps the default choice.
    if (i < request_.Titles.size()) title.Choice = request_.Titles[i];
    const TitleSource& source = title.Choice.Source;
    const std::int64_t file = title.Format.Frames;
    // Counted in frames at the file's own rate. In a file of 441000 frames, a range of 50000 from
    // 400000 on would end at 450000 and is refused.
    if (source.First > file || source.First + source.Frames > file) {
      throw Failure{name + ": der Ausschnitt (ab " + FramesText(source.First, title.Format.Rate) +
                    ") reicht über das Ende der Datei (" + FramesText(file, title.Format.Rate) +
                    ") hinaus"};
    }
    try {
      CheckTitleChoice(title.Choice, title.Format.Rate, TitleFramesOf(source, file));
    } catch (const Refused& refused) {
      throw Failure{name + ": " + refused.what()};
    }
    // From here on there are two scales: Choice stays at the file's rate, Range counts CD frames.
    title.Range = CdRangeOf(source, title.Format.Rate, file);
    LayOutChoice(title.Format.Rate, file, title.Choice, title.Laid);
  }

  // Measures every title, then decides its gain. False when cancelled.
  bool MatchLoudness() {
    // Checked before measuring, which reads through all the audio.
    if (request_.TargetLufs && !std::isfinite(*request_.TargetLufs))
      throw Failure{"Die Ziel-Lautheit für das Angleichen ist keine Zahl"};
    // Each file counts once, however many tracks it gives, since it is measured once. The frames
    // weight the progress by length.
    std::int64_t total = 0;
    for (const Title& t : titles_)
      if (!t.SameFile) total += CdFramesOf(t.Format);
    // Measuring takes the first half of the progress, the copies the rest.
    progressShare_ = 0.5;
    std::vector<levels::TTitleLevels> measured;
    std::int64_t before = 0;
    for (const Title& t : titles_) {
      // A repeated file gets a copy of its levels, so measured[i] stays the entry of titles_[i].
      // The disc's median thus sees that file once for each of its tracks.
      if (t.SameFile) {
        measured.push_back(measured[*t.SameFile]);
        continue;
      }
      // With files of 1 and 3 million frames, 1 million into the second reports 0.5 * 2 / 4 =
      // 0.25. Without a progress function the work just goes on.
      const auto step = [&](std::int64_t done) {
        return !progress_ ||
               progress_(0.5 * static_cast<double>(before + done) / static_cast<double>(total));
      };
      detail::LoudnessOutcome outcome = detail::MeasureCd(t.Path, t.Format, step);
      if (outcome.Stopped) return false;
      if (!outcome.Ok) throw Failure{outcome.Error};
      measured.push_back(std::move(outcome.Levels));
      before += CdFramesOf(t.Format);
    }
    // The copies now report from 0.5 to 1, even if no title gets a gain below.
    progressBase_ = 0.5;
    const double target =
        request_.TargetLufs ? *request_.TargetLufs : levels::MeasureDisc(measured).MedianLufs;
    // Having no usable median is no failure: the export goes on with the titles' levels unchanged.
    if (!std::isfinite(target)) {
      report_.Notes.push_back("Lautheit nicht angeglichen: kein Titel ist laut genug zum Messen");
      return true;
    }
    report_.Notes.push_back("Lautheit angeglichen an " + levels::DecimalText(target) + " LUFS" +
                            (request_.TargetLufs ? "" : " (Median der Liste)"));
    for (std::size_t i = 0; i < titles_.size(); ++i) {
      Title& t = titles_[i];
      if (!t.SameFile) {
        ApplyGain(t, measured[i], target);
        continue;
      }
      // The first title of the file was handled earlier in this loop, so its gain is settled.
      // Tracks of one recording must share it, as they share one copy; this also keeps the level
      // even across a split.
      t.GainDb = titles_[*t.SameFile].GainDb;
      t.Copy = titles_[*t.SameFile].Copy;
    }
    return true;
  }

  void ApplyGain(Title& title, const levels::TTitleLevels& levels, double target) {
    const std::string name = "Titel " + Quoted(title.Path) + ": ";
    // Such a title gets no gain, but may still be copied for its format or name.
    if (!std::isfinite(levels.IntegratedLufs)) {
      report_.Notes.push_back(name + "leiser als -70 LUFS, bleibt wie er ist");
      return;
    }
    const detail::MatchGain gain =
        detail::GainFor(levels.IntegratedLufs, levels.TruePeakDbtp, target);
    const std::string wanted = levels::DecimalText(gain.WantedDb, true) + " dB";
    // Limited means that GainFor gave less than the target asks for. If 6 dB are wanted and 3
    // granted, the second note names both figures; if none is granted, the first one says why.
    if (gain.Limited && gain.Db == 0) {
      report_.Notes.push_back(name + "nicht angehoben (" + wanted +
                              " wären nötig): der True Peak liegt schon bei " +
                              levels::DecimalText(levels.TruePeakDbtp) + " dBTP");
    } else if (gain.Limited) {
      report_.Notes.push_back(name + levels::DecimalText(gain.Db, true) + " dB statt " + wanted +
                              ", damit der True Peak nicht über -1 dBTP steigt");
    } else if (gain.Db != 0) {
      report_.Notes.push_back(name + levels::DecimalText(gain.Db, true) + " dB (war " +
                              levels::DecimalText(levels.IntegratedLufs) + " LUFS)");
    }
    // Without a gain, Copy stays as CheckTitles set it, so a CD-ready WAV file is burnt directly.
    // With one, a copy is needed whatever the format, because originals are not written to.
    if (gain.Db == 0) return;
    title.GainDb = gain.Db;
    title.Copy = true;
  }

  DiscLayout LayOutTitles() {
    std::vector<DiscTitle> discTitles;
    for (const Title& t : titles_) discTitles.push_back(t.Laid);
    DiscLayout layout = LayOut(discTitles, request_.pause);
    if (titles_.size() > kMaxTracks) {
      throw Failure{"Die Liste hat " + std::to_string(titles_.size()) +
                    " Titel; eine CD fasst höchstens 99 Tracks"};
    }
    std::vector<std::string> shortOnes;
    for (std::size_t i = 0; i < layout.Tracks.size(); ++i) {
      for (const Problem problem : layout.Tracks[i].Problems) {
        if (problem == Problem::TooShort) {
          shortOnes.push_back(Quoted(titles_[i].Path) + " (" + MsfText(layout.Tracks[i].Sectors) +
                              ")");
        }
      }
    }
    // At most five titles are named, but the full count goes along: for seven short tracks JoinCut
    // gets five names and the total 7.
    if (!shortOnes.empty()) {
      const std::size_t total = shortOnes.size();
      shortOnes.resize(std::min<std::size_t>(total, 5));
      throw Failure{"Eine CD erlaubt keinen Track unter 4 Sekunden; zu kurz: " +
                    JoinCut(shortOnes, total)};
    }
    // A disc that is too long is only noted, unlike a short track or too many tracks, which end
    // the export.
    if (!layout.Disc80.Fits) {
      report_.Notes.push_back("Die CD wird " + MsfText(layout.TotalSectors) +
                              " lang, mehr als die 80 Minuten eines üblichen Rohlings");
    } else if (!layout.Disc74.Fits) {
      report_.Notes.push_back("Die CD wird " + MsfText(layout.TotalSectors) +
                              " lang und braucht einen 80-Minuten-Rohling");
    }
    return layout;
  }

  // Null means sheets without CD-TEXT: either it does not fit, which is noted, or there is none.
  // Otherwise the pointer leads to cdText_, so it holds as long as the exporter does.
  const CdTextProposal* ChooseCdText() {
    BurntCdText burnt = CdTextBurnt(request_, titles_.size());
    if (!burnt.Check.Fits) {
      report_.Notes.push_back("Ohne CD-TEXT: der Text braucht " +
                              std::to_string(burnt.Check.Packs) + " Pakete, eine CD fasst " +
                              std::to_string(detail::kMaxCdTextPacks) + "; bitte Titel kürzen");
      return nullptr;
    }
    if (!burnt.Text) return nullptr;
    report_.Notes.insert(report_.Notes.end(), burnt.Check.Changed.begin(),
                         burnt.Check.Changed.end());
    cdText_ = std::move(*burnt.Text);
    return &cdText_;
  }

  // The sheets' name of a file: relative where it lies below the folder.
  std::string SheetName(const std::string& path) const {
    // The slash at the end matters: without it "/music/disc2/a.wav" would count as lying below
    // "/music/disc".
    const std::string prefix = folder_ == "/" ? folder_ : folder_ + '/';
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
      return path.substr(prefix.size());
    return path;
  }

  void NameFiles() {
    for (std::size_t i = 0; i < titles_.size(); ++i) {
      Title& title = titles_[i];
      // The first title of the file has the lower index, so its names are already set here.
      if (title.SameFile) {
        const Title& first = titles_[*title.SameFile];
        title.Copy = first.Copy;
        title.CopyPath = first.CopyPath;
        title.SheetName = first.SheetName;
        continue;
      }
      // Holds only for a title that would otherwise be burnt as it is. One copied for another
      // reason gets a new name anyway and needs no note.
      const bool named = !title.Copy && !detail::SheetsCarry(SheetName(title.Path));
      // A copy's name is one the sheets carry; the original stays as it is.
      if (named) title.Copy = true;
      if (title.Copy) {
        const std::string stem =
            detail::SheetSafe(detail::WithoutTrackNumber(fs::path(title.Path).stem().string()));
        // The place in the list, from "01" over "09" to "10". It keeps copies apart whose stems
        // are equal; a repeated file makes no copy and leaves a gap in the numbers.
        const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
        title.CopyPath = Below("cd/" + number + " " + stem + ".wav");
        // Could hit when the list holds a copy from an earlier export to the same folder.
        CheckNotAnInput(title.CopyPath);
      }
      title.SheetName = SheetName(title.Copy ? title.CopyPath : title.Path);
      if (named) {
        report_.Notes.push_back("Titel " + Quoted(title.Path) + " wird als Kopie „" +
                                title.SheetName +
                                "“ gebrannt: disc.toc und disc.cue können seinen Namen nicht "
                                "tragen");
      }
    }
    for (const char* name : {"disc.toc", "disc.cue", "disc.m3u8"}) CheckNotAnInput(Below(name));
  }

  // Nothing is written through a link out of the folder.
  void CheckCopyFolder() const {
    // Copy must be final here, so this comes after NameFiles.
    if (std::none_of(titles_.begin(), titles_.end(), [](const Title& t) { return t.Copy; })) return;
    if (const std::string refusal = detail::CopyFolderRefusal(folder_); !refusal.empty())
      throw Failure{refusal};
  }

  // The originals are never written: no output may replace one.
  void CheckNotAnInput(const std::string& path) const {
    struct stat st {};
    // An output that does not exist yet cannot be an input. stat follows links, so an output name
    // that links to a title is caught as well.
    if (::stat(path.c_str(), &st) == 0 && inputs_.count({st.st_dev, st.st_ino}) != 0) {
      throw Failure{"Der Export würde den Titel " + Quoted(path) +
                    " überschreiben; bitte einen anderen Ordner wählen"};
    }
  }

  std::string Stage(const std::string& finalPath) {
    const fs::path final(finalPath);
    // In the folder of the final file, so that the rename stays within one file system and
    // replaces the old file in one step. For "disc.toc" the pattern is ".disc.toc.XXXXXX", whose
    // last six characters mkstemp fills in.
    std::string temp =
        (final.parent_path() / ("." + final.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
      throw Failure{"In den Ordner " + Quoted(final.parent_path().string()) +
                    " kann nicht geschrieben werden: " + ErrnoText(errno)};
    }
    // mkstemp makes it private; the export's files are as open as any new file.
    ::fchmod(fd, NewFileMode());
    ::close(fd);
    // From here on Discard removes the file if a later step fails.
    staged_.push_back({temp, finalPath});
    return temp;
  }

  void WriteText(const std::string& finalPath, const std::string& text) {
    const std::string temp = Stage(finalPath);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    // write may take only part of the text, so the loop goes on from done. An interrupted call is
    // repeated. A call that writes nothing counts as a full disk, or the loop would never end.
    for (std::size_t done = 0; error == 0 && done < text.size();) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        error = n < 0 ? errno : ENOSPC;
      else
        done += static_cast<std::size_t>(n);
    }
    // The data must be on the disk before Commit renames the file; otherwise a crash could leave
    // the final name on an empty or partial one.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // The file is closed even after an error, but the first error is the one reported.
    if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
    if (error != 0)
      throw Failure{Quoted(finalPath) + " kann nicht geschrieben werden: " + ErrnoText(error)};
  }

  void WriteSheets(const DiscLayout& layout, const CdTextProposal* text) {
    detail::SheetCodes codes;
    codes.Catalogue = request_.Catalogue;
    std::vector<M3uEntry> entries;
    for (std::size_t i = 0; i < titles_.size(); ++i) {
      const Title& t = titles_[i];
      // files_, codes.Tracks and the layout's tracks share one index, so each title adds an entry
      // here, pieces of one file too.
      files_.push_back({t.SheetName, t.Laid.Frames, t.Range.First, CdFramesOf(t.Format),
                        t.Laid.PregapFrames, t.Laid.NextPregapFrames});
      codes.Tracks.push_back({t.Choice.Isrc, t.Choice.PreEmphasis});
      // A list plays files whole: a recording split into tracks once.
      const bool piece = i > 0 && titles_[i - 1].Path == t.Path &&
                         titles_[i - 1].Range.First + titles_[i - 1].Range.Frames == t.Range.First;
      const double seconds =
          static_cast<double>(TitleFramesOf(t.Choice.Source, t.Format.Frames)) / t.Format.Rate;
      // A file of 10 minutes split at 4:00 gives one entry of 240 + 360 = 600 s. The first title
      // is never a piece, so there is an entry to add to. A range that does not begin where the
      // one before ended starts an entry of its own.
      if (piece) {
        entries.back().Seconds += seconds;
      } else {
        entries.push_back({t.Path, seconds});
      }
    }
    report_.TocPath = Below("disc.toc");
    report_.ListPath = Below("disc.m3u8");
    WriteText(report_.TocPath, detail::TocText(layout, files_, text, codes));
    // Kept in a member, since NoteCueLimits tells the user of it and Commit then removes an old
    // disc.cue.
    cueRefusal_ = detail::CueRefusal(layout, files_);
    if (cueRefusal_.empty()) {
      report_.CuePath = Below("disc.cue");
      WriteText(report_.CuePath, detail::CueText(layout, files_, text, codes));
    }
    WriteText(report_.ListPath, M3uText(report_.ListPath, entries));
  }

  // What the CUE sheet cannot say as the TOC file does.
  void NoteCueLimits(const DiscLayout& layout, const CdTextProposal* text) {
    // Without a CUE sheet its smaller limits do not matter.
    if (!cueRefusal_.empty()) {
      report_.Notes.push_back(cueRefusal_);
      return;
    }
    // A file that ends mid-sector, followed without silence by another.
    bool unaligned = false;
    for (std::size_t t = 1; t < files_.size(); ++t) {
      const detail::SheetFile& before = files_[t - 1];
      const bool sameFile = before.Name == files_[t].Name;
      // At 588 frames a sector, a file of 1000000 frames ends 400 frames into its last one, so a
      // burner would add 188 frames, about 4 ms. Pieces of one file are left out, and so is the
      // last file, which nothing follows.
      if (!sameFile && layout.Tracks[t].Silence == 0 && before.FileFrames % kFramesPerSector != 0)
        unaligned = true;
    }
    if (unaligned) {
      report_.Notes.push_back(
          "disc.cue ist ohne Pause nicht ganz lückenlos: ein CUE-Brenner füllt jede Datei auf "
          "ganze Sektoren auf (bis 13 ms Stille zwischen Titeln); lückenlos brennt disc.toc "
          "mit cdrdao");
    }
    if (text == nullptr) return;
    std::vector<const CdTextEntry*> entries = {&text->Disc};
    for (const CdTextEntry& track : text->Tracks) entries.push_back(&track);
    for (const CdTextEntry* e : entries) {
      for (const std::string* t : {&e->Title, &e->Performer}) {
        // One note covers all the texts, so the first hit ends the search.
        if (t->find('"') != std::string::npos || (!t->empty() && t->back() == '\\')) {
          report_.Notes.push_back(
              "disc.cue trägt im CD-TEXT keine Anführungszeichen (\") und keinen \\ am Ende: "
              "dort als ' geschrieben bzw. weggelassen");
          return;
        }
      }
    }
  }

  // False when cancelled.
  bool WriteCopies() {
    // Only copies that are really written count, so that the progress reaches its end with the
    // last of them.
    std::int64_t total = 0;
    for (const Title& t : titles_)
      if (t.Copy && !t.SameFile) total += CdFramesOf(t.Format);
    std::int64_t before = 0;
    for (const Title& t : titles_) {
      if (!t.Copy || t.SameFile) continue;
      // Made only when a copy is due, so an export without copies leaves no empty folder.
      MakeCopyFolder();
      const std::string temp = Stage(t.CopyPath);
      const auto step = [&](std::int64_t done) {
        return !progress_ ||
               progress_(progressBase_ + progressShare_ * static_cast<double>(before + done) /
                                             static_cast<double>(total));
      };
      // From decibels to an amplitude factor: 0 dB gives 1, -6 dB about 0.5.
      const auto gain = static_cast<float>(std::pow(10.0, t.GainDb / 20));
      const detail::CopyOutcome outcome =
          detail::WriteCdCopy(t.Path, t.Format, temp, t.CopyPath, step, gain);
      // The unfinished copy is already staged, so the destructor removes it after Run has returned
      // the cancel.
      if (outcome.Stopped) return false;
      if (!outcome.Ok) throw Failure{outcome.Error};
      if (outcome.Clipped > 0) {
        report_.Notes.push_back("Titel " + Quoted(t.Path) + ": " + Grouped(outcome.Clipped) +
                                " Abtastwerte über Vollaussteuerung, in der CD-Kopie begrenzt");
      }
      report_.Copies.push_back(t.CopyPath);
      before += CdFramesOf(t.Format);
    }
    return true;
  }

  void MakeCopyFolder() {
    if (madeCopyFolder_) return;
    const std::string cd = Below("cd");
    // The result of mkdir tells whose folder it is. One that was there before is used but never
    // marked as created, so Discard does not try to remove it.
    if (::mkdir(cd.c_str(), 0755) == 0) {
      createdCopyFolder_ = true;
    } else if (errno != EEXIST) {
      throw Failure{"Der Ordner " + Quoted(cd) +
                    " kann nicht angelegt werden: " + ErrnoText(errno)};
    }
    madeCopyFolder_ = true;
  }

  void Commit() {
    for (std::size_t i = 0; i < staged_.size(); ++i) {
      if (::rename(staged_[i].Temp.c_str(), staged_[i].Final.c_str()) != 0) {
        throw Failure{Quoted(staged_[i].Final) +
                      " kann nicht geschrieben werden: " + ErrnoText(errno)};
      }
      // The name is no longer this exporter's to delete, should a later rename fail.
      staged_[i].Temp.clear();
    }
    staged_.clear();
    // The folder now holds finished copies and is no longer Discard's concern.
    createdCopyFolder_ = false;
    // An earlier export's CUE sheet would contradict the new disc.toc.
    if (!cueRefusal_.empty()) ::unlink(Below("disc.cue").c_str());
  }

  // What a failure or a cancel leaves: nothing of this export.
  void Discard() {
    // The files must go before the folder, since rmdir removes only an empty one.
    for (const Staged& s : staged_)
      if (!s.Temp.empty()) ::unlink(s.Temp.c_str());
    staged_.clear();
    if (createdCopyFolder_) ::rmdir(Below("cd").c_str());
  }

  const ExportRequest& request_;
  const std::function<bool(double)>& progress_;
  std::string folder_;
  std::vector<Title> titles_;
  std::set<std::pair<dev_t, ino_t>> inputs_;
  CdTextProposal cdText_;
  std::vector<detail::SheetFile> files_;
  std::string cueRefusal_;  // why there is no CUE sheet; empty: there is one
  std::vector<Staged> staged_;
  double progressBase_ = 0, progressShare_ = 1;  // of the copies' progress
  bool madeCopyFolder_ = false;
  bool createdCopyFolder_ = false;
  ExportReport report_;
};

}  // namespace

ExportReport ExportDisc(const ExportRequest& request, const std::function<bool(double)>& progress) {
  // Stands outside the try block so that the handler can still read its notes. Its destructor
  // clears up when this function is left, by return or by exception.
  Exporter exporter(request, progress);
  try {
    return exporter.Run();
  } catch (const Failure& failure) {
    ExportReport report;
    report.Error = failure.Message;
    report.Notes = exporter.Notes();
    return report;
  } catch (const std::bad_alloc&) {
    // Running out of memory is left to the caller. This handler must come before the one for
    // std::exception, which would catch it too.
    throw;
  } catch (const std::exception& e) {
    ExportReport report;
    report.Error = std::string("Export fehlgeschlagen: ") + e.what();
    return report;
  }
}

}  // namespace disc
