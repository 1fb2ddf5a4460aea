// The system's reasons for a failed open, read or save, in French. The C
// library's own texts follow the user's locale, and the program's French
// screens must not depend on which locales the machine happens to have.
#pragma once

#include <string>

// The French text of an errno value: "Fichier ou dossier introuvable" for
// ENOENT. A value without a text of ours gives its number and the C
// library's own text.
std::string SystemErrorText(int code);
