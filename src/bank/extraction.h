// Extraction as its plan says (bank/extraction_plan.h): each pass positions the archive stream once at its
// start and hands its samples, one after another, to the writer, which reads each where the previous one's data
// ended.
#pragma once

#include "audio/wav_writer.h"
#include "bank/extraction_plan.h"
#include "bank/sample_record.h"
#include "streams/stream.h"

namespace tarnwell {

// Runs one pass of the plan: has the writer's place prepare the pass's folder, positions archive at the pass's
// start and writes every chosen sample, reading past the others. Changes no record. The writer's effects are
// finished when it returns; an error comes out in the order the writes would have met it.
void RunPass(const PassPlan& pass, const BankState& bank, TStream& archive, WavWriter& writer);

// Runs every pass of plan in turn.
void RunPlan(const ExtractionPlan& plan, const BankState& bank, TStream& archive, WavWriter& writer);

}  // namespace tarnwell
