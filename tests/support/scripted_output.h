// An output place for the writer whose every step is a function the test gives: files made in memory, made to
// fail, or counted. Files are made ahead of their turn only when createNew is set.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "audio/output_place.h"

namespace tarnwell::test {

class TScriptedOutput : public TOutputPlace {
 public:
  using Creator = std::function<std::unique_ptr<TStream>(const std::string& path)>;

  Creator create;
  Creator createNew;
  std::function<void(const std::string& path)> remove;

  void PrepareFolder(const std::string&) override {}
  std::unique_ptr<TStream> Create(const std::string& path) override { return create(path); }
  bool MakesAhead() const override { return static_cast<bool>(createNew); }
  std::unique_ptr<TStream> CreateNew(const std::string& path) override { return createNew(path); }
  void Remove(const std::string& path) override {
    if (remove) remove(path);
  }
};

}  // namespace tarnwell::test
