// A listener of the writer that prints each sample's line as an extraction without options prints it:
// "Unpacking <path>" padded to 50 columns (or followed by one space) when the sample starts, then its result and
// a line end when it ends. Tests of the writer and the passes read what it heard in that form.
#pragma once

#include <string>

#include "audio/output_place.h"
#include "platform/console.h"

namespace tarnwell::test {

class TLinePrinter : public TSampleListener {
 public:
  explicit TLinePrinter(std::string& text) : console_(&text) {}

  void SampleStarted(const SampleStart& sample) override {
    console_.Print("Unpacking ", sample.path, std::string(sample.path.size() < 50 ? 50 - sample.path.size() : 1, ' '));
  }
  void SampleEnded(const SampleEnd& sample) override {
    console_.PrintLn(sample.kept ? "Kept (file exists)" : sample.decoded ? "Ok" : "Unknown data format");
  }

 private:
  TConsole console_;
};

}  // namespace tarnwell::test
