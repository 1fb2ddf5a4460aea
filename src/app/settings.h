// The one setting kept between runs: section [Init], key Aide, "1" when the
// help window's "Ne plus afficher au démarrage" box is checked, "0" otherwise.
#pragma once

#include <string>

// True only if the file holds [Init] Aide with a value starting with '1'.
// A missing, unreadable or garbled file reads as unchecked, and so does
// anything that is not a regular file (a pipe, a device, a folder). A UTF-8
// byte-order mark at the start is read as if absent.
bool ReadAideSetting(const std::string& path);

// Writes the whole file atomically (a temporary of a fresh name beside it,
// then a rename), so
// a crash or a full disk never leaves it half-written. Returns false, leaving
// any existing file as it was, when the folder cannot be written.
bool WriteAideSetting(const std::string& path, bool checked);
