#pragma once

#include <QString>
#include <cstdio>

#include "ui/widgets/platform.h"

namespace kestrovan::bench {

// The desktop, reduced to what a measurement needs: no dialogs, warnings on
// standard error.
class BenchPlatform final : public kestrovan::ui::Platform {
 public:
  QString ChooseLogFile(QWidget*, const QString&) override { return {}; }
  bool ShellOpen(const QString&) override { return false; }
  void SetWaitPointer(bool) override {}
  void Warn(QWidget*, const QString&, const QString& text) override {
    std::fprintf(stderr, "warning: %s\n", qPrintable(text));
  }
  void EndProgram() override {}
};

}  // namespace kestrovan::bench
