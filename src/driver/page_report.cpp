#include "driver/page_report.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <string_view>

#include "bank/id_selection.h"
#include "driver/audition_page.h"
#include "messages/message_table.h"
#include "platform/folders.h"

namespace tarnwell {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kDataMarker = "/*TARNWELL-DATA*/";
constexpr int kSilentFlag = 1, kCutShortFlag = 2, kUnknownCodecFlag = 4, kKeptFlag = 8;

std::string Base64(const std::int8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < count; i += 3) {
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      group = (group << 8) | (i + j < count ? static_cast<std::uint8_t>(bytes[i + j]) : 0u);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      text += i + j <= count ? kDigits[(group >> (18 - 6 * j)) & 63] : '=';
    }
  }
  return text;
}

// The folders of a path, split at its separators.
std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> segments;
  std::string segment;
  for (const char c : path) {
    if (IsPathSeparator(c)) {
      if (!segment.empty()) segments.push_back(segment);
      segment.clear();
    } else {
      segment += c;
    }
  }
  if (!segment.empty()) segments.push_back(segment);
  return segments;
}

// The folder "to" as reached from the folder "from", both full paths: "../out/sfx_samples_srd/", "/" between
// segments and at the end; an empty text for the same folder.
std::string RelativeFolder(const std::string& from, const std::string& to) {
  const std::vector<std::string> a = Segments(from), b = Segments(to);
  std::size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  std::string relative;
  for (std::size_t i = common; i < a.size(); ++i) relative += "../";
  for (std::size_t i = common; i < b.size(); ++i) relative += b[i] + "/";
  return relative;
}

// The full path of the folder that path lies in.
std::string FullFolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  return FullPath(folder.empty() ? std::string(".") : folder);
}

}  // namespace

TPageReport::TPageReport(TReporter& inner, std::string pagePath)
    : inner_(inner), pagePath_(std::move(pagePath)), pageFolder_(FullFolderOf(pagePath_)) {}

void TPageReport::ArchiveStarted(const ArchiveReport& archive, const RunTally& tally) {
  summaries_.clear();
  gathered_ = false;
  inner_.ArchiveStarted(archive, tally);
}

void TPageReport::SampleWritten(const SampleEnd& sample, const RunTally& tally) {
  if (sample.summary != nullptr) {
    if (summaries_.size() <= sample.key) summaries_.resize(sample.key + 1);
    summaries_[sample.key] = *sample.summary;
  }
  inner_.SampleWritten(sample, tally);
}

void TPageReport::ArchiveEnded(const ArchiveReport& archive) {
  Gather(archive);
  inner_.ArchiveEnded(archive);
}

void TPageReport::RunFailed(const ErrorReport& error, const ArchiveReport* archive) {
  if (archive != nullptr) Gather(*archive);
  inner_.RunFailed(error, archive);
}

void TPageReport::Gather(const ArchiveReport& report) {
  if (gathered_) return;
  gathered_ = true;
  Archive archive;
  archive.name = report.name;
  archive.path = report.path;
  const std::size_t index = archives_.size();
  for (std::size_t key = 0; key < report.samples.size(); ++key) {
    const SampleEntry& entry = report.samples[key];
    if (!entry.finished) continue;
    const std::string file = entry.path.substr(FolderPart(entry.path).size());
    std::string& passFolder = archive.folders[entry.pass - 1];
    if (passFolder.empty()) passFolder = RelativeFolder(pageFolder_, FullFolderOf(entry.path));
    Row row;
    row.archive = index;
    row.pass = entry.pass;
    row.id = IdDigits(entry.id);
    row.rate = entry.sampleRate;
    row.channels = entry.channels;
    row.frames = entry.Frames();
    row.file = file == row.id + Message(msgExtWav) ? "" : file;
    row.name = entry.name;
    if (entry.bytesMissing > 0) row.flags |= kCutShortFlag;
    if (entry.kept) row.flags |= kKeptFlag;
    const SoundSummary* summary = key < summaries_.size() && summaries_[key] ? &*summaries_[key] : nullptr;
    if (!entry.decoded || summary == nullptr) {
      row.flags |= kUnknownCodecFlag;
    } else {
      if (summary->peak <= kSilentPeak) row.flags |= kSilentFlag;
      if (summary->peak > 0) {
        row.peak = static_cast<int>(std::lround(2000.0 * std::log10(summary->peak / 32768.0)));
        row.wave = Base64(summary->thumbnail.data(), summary->thumbnail.size());
      }
      // Two samples of the same audio have the same fingerprint; the first of them stands for them all.
      const auto [first, fresh] = sameAudio_.try_emplace(
          {summary->fingerprint, summary->values, entry.sampleRate, entry.channels}, rows_.size());
      if (!fresh) row.same = static_cast<long>(first->second);
    }
    rows_.push_back(std::move(row));
  }
  archives_.push_back(std::move(archive));
}

std::string TPageReport::Page() const {
  Json data = Json::object();
  data["version"] = 1;
  data["program"] = Message(msgBanner);
  Json archives = Json::array();
  for (const Archive& archive : archives_) {
    archives.push_back({{"name", archive.name},
                        {"path", archive.path},
                        {"folders", Json::array({archive.folders[0], archive.folders[1], archive.folders[2]})}});
  }
  data["archives"] = std::move(archives);
  Json samples = Json::array();
  for (const Row& row : rows_) {
    samples.push_back(Json::array({row.archive, row.pass, row.id, row.rate, row.channels, row.frames,
                                   row.peak ? Json(*row.peak) : Json(nullptr), row.flags, row.same, row.wave, row.file,
                                   row.name}));
  }
  data["samples"] = std::move(samples);
  // Names are bytes: a text that is no UTF-8 has its stray bytes replaced rather than end the page.
  std::string json = data.dump(-1, ' ', true, Json::error_handler_t::replace);
  // No "<" may end the script element that holds the data.
  for (std::size_t at = json.find('<'); at != std::string::npos; at = json.find('<', at)) json.replace(at, 1, "\\u003c");
  std::string page(AuditionPageTemplate());
  page.replace(page.find(kDataMarker), kDataMarker.size(), json);
  return page;
}

}  // namespace tarnwell
