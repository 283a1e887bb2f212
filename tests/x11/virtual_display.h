// A private X server for one test: Xvfb on a display number it picks itself, so tests that run
// at the same time never share one, stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

class VirtualDisplay {
 public:
  // `screen` as Xvfb takes it: width x height x depth.
  explicit VirtualDisplay(const char* screen = "64x64x24");
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // ":N", or empty when Xvfb did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};
