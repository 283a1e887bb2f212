// The sample themes in tests/palload/samples: each program's own file, written for the tests
// in that program's documented syntax.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace palload_test {

inline std::string ReadSample(const std::string& file) {
  std::ifstream in(std::string(SAMPLES_DIR) + "/" + file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace palload_test
