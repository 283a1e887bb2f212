// The one setting of the POSIX file backend: how the names of the file calls (platform/files.h)
// become the disk's bytes and back. Without it they are the disk's bytes as they are, as
// palload's names, which come from its command line.
#pragma once

#include <string>

namespace posix {

using NameConversion = std::string (*)(const std::string& name);
void ConvertNames(NameConversion to_disk, NameConversion from_disk);

}  // namespace posix
