// The audition page of --html: one self-contained HTML file (driver/audition_page.html with the run's data in
// it) that lists every sample an extraction wrote, with its rate, channels, duration, peak level, a waveform
// thumbnail and flags (silent, cut short, unknown codec, kept, the same audio as another sample), and plays its
// WAV file from where the page stands. Everything on it is gathered while the samples are decoded: nothing is
// read twice.
//
// It is told the run alongside the form the run prints in, whose reporter it wraps and hands every event on to.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_summary.h"
#include "driver/reporter.h"

namespace tarnwell {

// A sample whose loudest value is at most this is silent: below -60 dBFS.
inline constexpr std::uint16_t kSilentPeak = 32;

class TPageReport : public TReporter {
 public:
  // inner: the form the run prints in. pagePath: where the page goes; its folder is where the links start.
  TPageReport(TReporter& inner, std::string pagePath);

  // The page itself: the template with the data of every archive heard of so far.
  std::string Page() const;
  const std::string& PagePath() const { return pagePath_; }

  bool KeepsSamples() const override { return true; }
  void RunStarted() override { inner_.RunStarted(); }
  void ArchiveNotOpened(const ArchiveReport& archive) override { inner_.ArchiveNotOpened(archive); }
  void ArchiveStarted(const ArchiveReport& archive, const RunTally& tally) override;
  void SampleStarted(const SampleStart& sample) override { inner_.SampleStarted(sample); }
  void SampleWritten(const SampleEnd& sample, const RunTally& tally) override;
  void SampleTested(const SampleEntry& entry, const RunTally& tally) override { inner_.SampleTested(entry, tally); }
  void ArchiveListed(const ArchiveReport& archive) override { inner_.ArchiveListed(archive); }
  void ArchiveTested(const ArchiveReport& archive) override { inner_.ArchiveTested(archive); }
  void ArchiveEnded(const ArchiveReport& archive) override;
  void RunFailed(const ErrorReport& error, const ArchiveReport* archive) override;
  void ExtractionEnded(const RunTally& tally) override { inner_.ExtractionEnded(tally); }
  void ListEnded(const Totals& totals) override { inner_.ListEnded(totals); }
  void TestEnded(const RunTally& tally) override { inner_.TestEnded(tally); }

 private:
  // Takes the finished samples of archive, with the summaries heard of, into the page's data.
  void Gather(const ArchiveReport& archive);
  // For each row, the first row of the same audio before it, or -1.
  std::vector<long> SameAudio() const;

  struct Archive {
    std::string name;
    std::string path;
    std::string folders[3];  // relative to the page's folder, "/" between segments and at the end
  };
  // A sample of the page, kept small: the texts that most samples lack are kept beside the rows.
  struct Row {
    static constexpr std::uint32_t kNoTexts = UINT32_MAX;
    std::uint32_t archive = 0;
    std::uint8_t pass = 1;
    std::uint8_t channels = 0;
    std::uint32_t id = 0;
    std::uint32_t rate = 0;
    std::uint64_t frames = 0;
    std::optional<int> peak;  // hundredths of dBFS; none for silence and for samples not decoded
    int flags = 0;
    // Its sound's fingerprint and length, when it was summed up: two samples of the same audio at the same rate
    // and channels have the same, and the first of them stands for them all.
    bool summed = false;
    std::uint64_t fingerprint = 0;
    std::uint64_t values = 0;
    std::uint32_t texts = kNoTexts;  // its file name and name, when it has either
    std::array<std::int8_t, 2 * kThumbnailColumns> thumbnail{};  // when it has a peak
  };
  struct Texts {
    std::string file;  // "" for the id's own name
    std::string name;
  };

  TReporter& inner_;
  const std::string pagePath_;
  const std::string pageFolder_;  // the page's folder as a full path
  const std::string wavExtension_;
  std::vector<Archive> archives_;
  std::vector<Row> rows_;
  std::vector<Texts> texts_;
  // The summaries of the archive at work, by key; an unset one belongs to a sample that was not decoded.
  std::vector<std::optional<SoundSummary>> summaries_;
  std::uint64_t chosenBefore_ = 0;  // the run's samples chosen before the archive at work
  bool gathered_ = false;  // the archive at work is in rows_ already
};

}  // namespace tarnwell
