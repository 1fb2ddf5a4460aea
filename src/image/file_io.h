// Files in and out of memory. A picture file is read whole before it is
// decoded, so its name never reaches the decoder; a saved file is written
// beside its final name and then renamed over it, so an existing file is
// either replaced whole or left as it was, and nothing partial stays behind.
// Failures come back as the system's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// No JPEG of the decoder's largest size comes near this.
constexpr uint64_t MaxReadBytes = uint64_t(1) << 30;

// path is in the file system's own encoding.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   uint64_t maxBytes = MaxReadBytes);

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string& error);
