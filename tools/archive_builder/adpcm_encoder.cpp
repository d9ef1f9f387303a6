#include "archive_builder/adpcm_encoder.h"

#include <algorithm>
#include <cstdlib>

#include "audio/adpcm.h"

namespace tarnwell::builder {
namespace {

// One code through one channel, exactly as the decoder takes it; returns the sample produced.
std::int16_t ApplyCode(AdpcmChannel& ch, unsigned code) {
  ch.stepIndex = std::clamp(ch.stepIndex + kIndexTable[code], 0, kMaxStepIndex);
  const std::int32_t diff = (static_cast<std::int32_t>(code & 7) * ch.step) >> 2;
  ch.predictor = std::clamp((code & 8) != 0 ? ch.predictor - diff : ch.predictor + diff, -32768, 32767);
  ch.step = kStepTable[ch.stepIndex];
  return static_cast<std::int16_t>(ch.predictor);
}

// The code whose reconstruction comes closest to target; of two equally close the smaller step.
unsigned ChooseCode(const AdpcmChannel& ch, std::int32_t target) {
  const std::int32_t delta = target - ch.predictor;
  const unsigned sign = delta < 0 ? 8 : 0;
  // The difference grows with the magnitude, so the best magnitude is the floor of 4|delta|/step or one above.
  const std::int32_t low = std::min<std::int32_t>(7, std::abs(delta) * 4 / ch.step);
  unsigned best = 0;
  std::int32_t bestError = -1;
  for (std::int32_t magnitude = low; magnitude <= std::min(low + 1, 7); ++magnitude) {
    AdpcmChannel trial = ch;
    const std::int32_t error = std::abs(target - ApplyCode(trial, sign | static_cast<unsigned>(magnitude)));
    if (bestError < 0 || error < bestError) {
      bestError = error;
      best = sign | static_cast<unsigned>(magnitude);
    }
  }
  return best;
}

unsigned EncodeOne(AdpcmChannel& ch, std::int16_t sample, std::vector<std::int16_t>& decoded) {
  const unsigned code = ChooseCode(ch, sample);
  decoded.push_back(ApplyCode(ch, code));
  return code;
}

}  // namespace

EncodedAudio EncodeAdpcm(std::span<const std::int16_t> samples, std::uint8_t channels) {
  EncodedAudio out;
  if (samples.empty()) return out;
  std::vector<std::int16_t> padded(samples.begin(), samples.end());
  if (padded.size() % 2 != 0) padded.push_back(padded.back());
  out.coded.reserve(padded.size() / 2);
  out.decoded.reserve(padded.size());
  AdpcmState state;
  for (std::size_t i = 0; i < padded.size(); i += 2) {
    unsigned byte;
    if (channels == 2) {
      byte = EncodeOne(state.channel[0], padded[i], out.decoded) << 4;
      byte |= EncodeOne(state.channel[1], padded[i + 1], out.decoded);
    } else {
      byte = EncodeOne(state.channel[0], padded[i], out.decoded);
      byte |= EncodeOne(state.channel[0], padded[i + 1], out.decoded) << 4;
    }
    out.coded.push_back(static_cast<std::uint8_t>(byte));
  }
  return out;
}

}  // namespace tarnwell::builder
