#include "driver/page_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <tuple>

#include "bank/id_selection.h"
#include "driver/audition_page.h"
#include "messages/message_table.h"
#include "platform/folders.h"

namespace tarnwell {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kDataMarker = "/*TARNWELL-DATA*/";
constexpr int kSilentFlag = 1, kCutShortFlag = 2, kUnknownCodecFlag = 4, kKeptFlag = 8;

// Appends the bytes in base64, as a JSON string.
void AppendBase64(std::string& out, const std::int8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out += '"';
  for (std::size_t i = 0; i < count; i += 3) {
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      group = (group << 8) | (i + j < count ? static_cast<std::uint8_t>(bytes[i + j]) : 0u);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      out += i + j <= count ? kDigits[(group >> (18 - 6 * j)) & 63] : '=';
    }
  }
  out += '"';
}

// Appends an id as its 8 hexadecimal digits, as a JSON string.
void AppendId(std::string& out, std::uint32_t id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char text[10] = {'"'};
  for (int digit = 0; digit < 8; ++digit) text[8 - digit] = kHex[(id >> (4 * digit)) & 15];
  text[9] = '"';
  out.append(text, sizeof text);
}

// Appends text as a JSON string that may stand in a script element: ASCII alone (other characters as \uXXXX,
// stray bytes of a text that is no UTF-8 as the replacement character), and no "<", which could end the element.
// Most texts (ids, thumbnails, file names) are plain printable ASCII and go as they stand.
void AppendString(std::string& out, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '<';
  });
  if (plain) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  std::string json = Json(std::string(text)).dump(-1, ' ', true, Json::error_handler_t::replace);
  for (std::size_t at = json.find('<'); at != std::string::npos; at = json.find('<', at)) json.replace(at, 1, "\\u003c");
  out += json;
}

void AppendNumber(std::string& out, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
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
    : inner_(inner),
      pagePath_(std::move(pagePath)),
      pageFolder_(FullFolderOf(pagePath_)),
      wavExtension_(Message(msgExtWav)) {}

void TPageReport::ArchiveStarted(const ArchiveReport& archive, const RunTally& tally) {
  summaries_.clear();
  chosenBefore_ = tally.samplesChosen;
  gathered_ = false;
  inner_.ArchiveStarted(archive, tally);
}

void TPageReport::SampleWritten(const SampleEnd& sample, const RunTally& tally) {
  if (sample.summary != nullptr) {
    // The archive's samples are known by now: room for all of them at once.
    if (summaries_.capacity() == 0) summaries_.reserve(tally.samplesChosen - chosenBefore_);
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
  rows_.reserve(rows_.size() + report.samples.size());
  for (std::size_t key = 0; key < report.samples.size(); ++key) {
    const SampleEntry& entry = report.samples[key];
    if (!entry.finished) continue;
    std::size_t nameStart = entry.path.size();
    while (nameStart > 0 && !IsPathSeparator(entry.path[nameStart - 1])) --nameStart;
    const std::string_view file = std::string_view(entry.path).substr(nameStart);
    std::string& passFolder = archive.folders[entry.pass - 1];
    if (passFolder.empty()) passFolder = RelativeFolder(pageFolder_, FullFolderOf(entry.path));
    Row row;
    row.archive = static_cast<std::uint32_t>(index);
    row.pass = static_cast<std::uint8_t>(entry.pass);
    row.id = entry.id;
    row.rate = entry.sampleRate;
    row.channels = entry.channels;
    row.frames = entry.Frames();
    // The file's name is told only when it is not the id's own.
    const std::string id = IdDigits(entry.id);
    const bool ownName = file.size() == id.size() + wavExtension_.size() && file.starts_with(id) &&
                         file.ends_with(wavExtension_);
    if (!ownName || !entry.name.empty()) {
      row.texts = static_cast<std::uint32_t>(texts_.size());
      texts_.push_back({ownName ? std::string() : std::string(file), entry.name});
    }
    if (entry.bytesMissing > 0) row.flags |= kCutShortFlag;
    if (entry.kept) row.flags |= kKeptFlag;
    const SoundSummary* summary = key < summaries_.size() && summaries_[key] ? &*summaries_[key] : nullptr;
    if (!entry.decoded || summary == nullptr) {
      row.flags |= kUnknownCodecFlag;
    } else {
      if (summary->peak <= kSilentPeak) row.flags |= kSilentFlag;
      if (summary->peak > 0) {
        row.peak = static_cast<int>(std::lround(2000.0 * std::log10(summary->peak / 32768.0)));
        row.thumbnail = summary->thumbnail;
      }
      // Two samples of the same audio have the same fingerprint; the first of them stands for them all.
      row.summed = true;
      row.fingerprint = summary->fingerprint;
      row.values = summary->values;
    }
    rows_.push_back(row);
  }
  archives_.push_back(std::move(archive));
  // The summaries of the archive are in its rows now.
  summaries_.clear();
  summaries_.shrink_to_fit();
}

std::vector<long> TPageReport::SameAudio() const {
  // The rows of summed samples in the order of their sound, and of their place among equal sounds.
  std::vector<std::uint32_t> order;
  order.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].summed) order.push_back(static_cast<std::uint32_t>(i));
  }
  const auto sound = [this](std::uint32_t i) {
    const Row& row = rows_[i];
    return std::tuple(row.fingerprint, row.values, row.rate, row.channels);
  };
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::pair(sound(a), a) < std::pair(sound(b), b);
  });
  std::vector<long> same(rows_.size(), -1);
  for (std::size_t at = 0; at < order.size();) {
    std::size_t end = at + 1;
    while (end < order.size() && sound(order[end]) == sound(order[at])) same[order[end++]] = order[at];
    at = end;
  }
  return same;
}

// The data is written by hand rather than built as a JSON document first: a page of 100,000 samples is made in
// a fraction of the time, with one allocation for the text.
std::string TPageReport::Page() const {
  const std::string_view page = AuditionPageTemplate();
  const std::size_t marker = page.find(kDataMarker);
  std::string json;
  json.reserve(page.size() + 4096 + rows_.size() * 140);
  json += page.substr(0, marker);
  json += "{\"version\":1,\"program\":";
  AppendString(json, Message(msgBanner));
  json += ",\"archives\":[";
  for (std::size_t i = 0; i < archives_.size(); ++i) {
    const Archive& archive = archives_[i];
    if (i > 0) json += ',';
    json += "{\"name\":";
    AppendString(json, archive.name);
    json += ",\"path\":";
    AppendString(json, archive.path);
    json += ",\"folders\":[";
    for (std::size_t f = 0; f < 3; ++f) {
      if (f > 0) json += ',';
      AppendString(json, archive.folders[f]);
    }
    json += "]}";
  }
  json += "],\"samples\":[";
  const std::vector<long> same = SameAudio();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    if (i > 0) json += ',';
    json += '[';
    AppendNumber(json, row.archive);
    json += ',';
    AppendNumber(json, row.pass);
    json += ',';
    AppendId(json, row.id);
    json += ',';
    AppendNumber(json, row.rate);
    json += ',';
    AppendNumber(json, row.channels);
    json += ',';
    AppendNumber(json, static_cast<long long>(row.frames));
    json += ',';
    if (row.peak) {
      AppendNumber(json, *row.peak);
    } else {
      json += "null";
    }
    json += ',';
    AppendNumber(json, row.flags);
    json += ',';
    AppendNumber(json, same[i]);
    json += ',';
    if (row.peak) {
      AppendBase64(json, row.thumbnail.data(), row.thumbnail.size());
    } else {
      json += "\"\"";
    }
    json += ',';
    if (row.texts == Row::kNoTexts) {
      json += "\"\",\"\"";
    } else {
      AppendString(json, texts_[row.texts].file);
      json += ',';
      AppendString(json, texts_[row.texts].name);
    }
    json += ']';
  }
  json += "]}";
  json += page.substr(marker + kDataMarker.size());
  return json;
}

}  // namespace tarnwell
