// The French texts of the system's errors and of libjpeg's messages: every
// code of the library's table has one, with the library's conversions in the
// same order, and a formatted message carries the English after it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "image/jpeg_messages.h"
#include "image/system_errors.h"

namespace {

// The printf conversions of a text, flags and widths included: "%02x %d".
std::string Conversions(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    const char* end = p + 1;
    while (*end && !std::strchr("diouxXcsfeEgGp%", *end)) ++end;
    out.append(p, size_t(end - p + (*end ? 1 : 0)));
    out += ' ';
    if (!*end) break;
    p = end;
  }
  return out;
}

struct Library {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  Library() { cinfo.err = jpeg_std_error(&err); }
  std::string Format(int code) {
    err.msg_code = code;
    char buffer[600];
    FormatJpegMessage(reinterpret_cast<j_common_ptr>(&cinfo), buffer, sizeof buffer);
    return buffer;
  }
};

}  // namespace

TEST(JpegMessages, EveryCodeOfTheLibrarysTableHasAFrenchText) {
  Library library;
  ASSERT_EQ(FrenchJpegMessageCount(), library.err.last_jpeg_message + 1);
  int translated = 0;
  for (int code = 0; code <= library.err.last_jpeg_message; ++code) {
    const char* english = library.err.jpeg_message_table[code];
    const char* french = FrenchJpegMessage(code);
    SCOPED_TRACE(english);
    ASSERT_NE(french, nullptr);
    EXPECT_GT(std::strlen(french), 0u);
    EXPECT_EQ(Conversions(french), Conversions(english));
    if (std::strcmp(french, english) != 0) ++translated;
  }
  // Only the lines of bare numbers and parameter names (two trace lines of
  // table values, "RST%d" and "Ss=%d, Se=%d, ...") read the same in both.
  EXPECT_EQ(translated, library.err.last_jpeg_message + 1 - 4);
  EXPECT_EQ(FrenchJpegMessage(-1), nullptr);
  EXPECT_EQ(FrenchJpegMessage(library.err.last_jpeg_message + 1), nullptr);
}

TEST(JpegMessages, FrenchFirstThenTheLibrarysEnglish) {
  Library library;
  library.err.msg_parm.i[0] = 0x68;
  library.err.msg_parm.i[1] = 0x65;
  EXPECT_EQ(library.Format(JERR_NO_SOI),
            "Ce n'est pas un fichier JPEG : il commence par 0x68 0x65 (Not a JPEG file: starts with 0x68 0x65)");
  library.err.msg_parm.i[0] = 0xC3;
  EXPECT_EQ(library.Format(JERR_SOF_UNSUPPORTED),
            "Procédé JPEG non pris en charge : SOF de type 0xc3 (Unsupported JPEG process: SOF type 0xc3)");
  EXPECT_EQ(library.Format(JWRN_JPEG_EOF), "Fin prématurée du fichier JPEG (Premature end of JPEG file)");
  library.err.msg_parm.i[0] = 0x01;
  EXPECT_EQ(library.Format(JERR_UNKNOWN_MARKER),
            "Type de marqueur 0x01 non pris en charge (Unsupported marker type 0x01)");
  // A string parameter, where the English text's first conversion is %s.
  std::snprintf(library.err.msg_parm.s, JMSG_STR_PARM_MAX, "%s", "/tmp/jpeg-1");
  EXPECT_EQ(library.Format(JERR_TFILE_CREATE),
            "Impossible de créer le fichier temporaire /tmp/jpeg-1 (Failed to create temporary file /tmp/jpeg-1)");
  // A code the library does not know is told by its number.
  EXPECT_EQ(library.Format(5000), "Code de message inconnu 5000 (Bogus message code 5000)");
  // The buffer's size is kept, its end included.
  char small[12];
  library.err.msg_code = JWRN_JPEG_EOF;
  FormatJpegMessage(reinterpret_cast<j_common_ptr>(&library.cinfo), small, sizeof small);
  EXPECT_EQ(std::string(small), "Fin prémat");
}

TEST(SystemErrors, FrenchForEveryErrorOfAFileOpenedSavedOrDropped) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {ENOENT, "Fichier ou dossier introuvable"},
      {EACCES, "Permission refusée"},
      {EPERM, "Opération non permise"},
      {EROFS, "Le disque est en lecture seule"},
      {ENOSPC, "Plus de place sur le disque"},
      {EDQUOT, "Quota de disque dépassé"},
      {EISDIR, "C'est un dossier, pas un fichier"},
      {ENOTDIR, "Un élément du chemin n'est pas un dossier"},
      {ENAMETOOLONG, "Nom de fichier trop long"},
      {ELOOP, "Trop de liens symboliques en chaîne"},
      {EMFILE, "Trop de fichiers ouverts par le programme"},
      {EIO, "Erreur d'entrée-sortie du disque"},
      {EFBIG, "Fichier trop grand pour le disque"},
  };
  std::set<std::string> seen;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.code));
    EXPECT_EQ(SystemErrorText(c.code), c.text);
    EXPECT_TRUE(seen.insert(c.text).second);
  }
  // Any other value: its number, and the C library's text for a search.
  EXPECT_EQ(SystemErrorText(12345), "Erreur du système n° 12345 (" + std::string(std::strerror(12345)) + ")");
}
