// One French text per code of libjpeg-turbo's message table, in the order of
// its codes (jerror.h), checked at compile time against the codes
// themselves. The parameters are those the library stored with the message:
// a string when the first conversion of its English text is %s, eight
// integers otherwise, exactly as its own format_message passes them.
#include "image/jpeg_messages.h"

#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The code is stored only so that InCodeOrder can compare it with the entry's position; the lookup
// goes by position and does not read it.
struct FrenchMessage {
  int code;
  const char* text;
};

// The position is the lookup key, so an entry may be neither moved nor left out. The conversions
// consume the stored parameters from the first on, so a French sentence has to name the values in
// the English order: if JTRC_DQT named the precision before the table, it would print the table's
// number as the precision. There are at most eight integers to draw on, and JTRC_HUFFBITS and
// JTRC_QUANTVALS use them all.
constexpr FrenchMessage kFrench[] = {
    {JMSG_NOMESSAGE, "Code de message inconnu %d"},
    {JERR_ARITH_NOTIMPL, "Le codage arithmétique n'est pas pris en charge"},
    {JERR_BAD_ALIGN_TYPE, "Type d'alignement ALIGN_TYPE erroné dans la bibliothèque JPEG"},
    {JERR_BAD_ALLOC_CHUNK, "Taille de bloc MAX_ALLOC_CHUNK erronée dans la bibliothèque JPEG"},
    {JERR_BAD_BUFFER_MODE, "Mode de tampon invalide"},
    {JERR_BAD_COMPONENT_ID, "Identifiant de composante %d invalide dans le marqueur SOS"},
    {JERR_BAD_DCT_COEF, "Coefficient DCT hors limites"},
    {JERR_BAD_DCTSIZE, "Taille de bloc IDCT %d non prise en charge"},
    {JERR_BAD_HUFF_TABLE, "Table de Huffman invalide"},
    {JERR_BAD_IN_COLORSPACE, "Espace de couleurs d'entrée invalide"},
    {JERR_BAD_J_COLORSPACE, "Espace de couleurs JPEG invalide"},
    {JERR_BAD_LENGTH, "Longueur de marqueur invalide"},
    {JERR_BAD_LIB_VERSION, "Mauvaise version de la bibliothèque JPEG : la bibliothèque est en %d, le programme attend %d"},
    {JERR_BAD_MCU_SIZE, "Facteurs d'échantillonnage trop grands pour une passe entrelacée"},
    {JERR_BAD_POOL_ID, "Code de réserve de mémoire %d invalide"},
    {JERR_BAD_PRECISION, "Précision des données JPEG non prise en charge : %d bits"},
    {JERR_BAD_PROGRESSION, "Paramètres progressifs invalides Ss=%d Se=%d Ah=%d Al=%d"},
    {JERR_BAD_PROG_SCRIPT, "Paramètres progressifs invalides à l'entrée %d du script de passes"},
    {JERR_BAD_SAMPLING, "Facteurs d'échantillonnage invalides"},
    {JERR_BAD_SCAN_SCRIPT, "Script de passes invalide à l'entrée %d"},
    {JERR_BAD_STATE, "Appel de la bibliothèque JPEG hors de propos dans l'état %d"},
    {JERR_BAD_STRUCT_SIZE, "Structures JPEG discordantes : la bibliothèque compte %u octets, le programme %u"},
    {JERR_BAD_VIRTUAL_ACCESS, "Accès invalide à un tableau virtuel"},
    {JERR_BUFFER_SIZE, "Tampon trop petit passé à la bibliothèque JPEG"},
    {JERR_CANT_SUSPEND, "Suspension impossible à cet endroit"},
    {JERR_CCIR601_NOTIMPL, "L'échantillonnage CCIR601 n'est pas pris en charge"},
    {JERR_COMPONENT_COUNT, "Trop de composantes de couleur : %d, au plus %d"},
    {JERR_CONVERSION_NOTIMPL, "Conversion de couleurs non prise en charge"},
    {JERR_DAC_INDEX, "Indice DAC %d invalide"},
    {JERR_DAC_VALUE, "Valeur DAC 0x%x invalide"},
    {JERR_DHT_INDEX, "Indice DHT %d invalide"},
    {JERR_DQT_INDEX, "Indice DQT %d invalide"},
    {JERR_EMPTY_IMAGE, "Image JPEG vide : le marqueur DNL n'est pas pris en charge"},
    {JERR_EMS_READ, "Échec de lecture en mémoire EMS"},
    {JERR_EMS_WRITE, "Échec d'écriture en mémoire EMS"},
    {JERR_EOI_EXPECTED, "Une seule passe était attendue"},
    {JERR_FILE_READ, "Erreur de lecture du fichier d'entrée"},
    {JERR_FILE_WRITE, "Erreur d'écriture du fichier de sortie : disque plein ?"},
    {JERR_FRACT_SAMPLE_NOTIMPL, "L'échantillonnage fractionnaire n'est pas pris en charge"},
    {JERR_HUFF_CLEN_OVERFLOW, "Débordement de la table des longueurs de codes de Huffman"},
    {JERR_HUFF_MISSING_CODE, "Entrée manquante dans une table de codes de Huffman"},
    {JERR_IMAGE_TOO_BIG, "La plus grande dimension d'image prise en charge est de %u pixels"},
    {JERR_INPUT_EMPTY, "Fichier d'entrée vide"},
    {JERR_INPUT_EOF, "Fin prématurée du fichier d'entrée"},
    {JERR_MISMATCHED_QUANT_TABLE, "Transcodage impossible : la table de quantification %d sert plusieurs fois"},
    {JERR_MISSING_DATA, "Le script de passes ne transmet pas toutes les données"},
    {JERR_MODE_CHANGE, "Changement de mode de quantification des couleurs invalide"},
    {JERR_NOTIMPL, "Les fonctions demandées sont incompatibles"},
    {JERR_NOT_COMPILED, "La fonction demandée n'a pas été compilée dans la bibliothèque"},
    {JERR_NO_BACKING_STORE, "Mémoire d'appoint non prise en charge"},
    {JERR_NO_HUFF_TABLE, "La table de Huffman 0x%02x n'est pas définie"},
    {JERR_NO_IMAGE, "Le flux JPEG ne contient aucune image"},
    {JERR_NO_QUANT_TABLE, "La table de quantification 0x%02x n'est pas définie"},
    {JERR_NO_SOI, "Ce n'est pas un fichier JPEG : il commence par 0x%02x 0x%02x"},
    {JERR_OUT_OF_MEMORY, "Mémoire insuffisante (cas %d)"},
    {JERR_QUANT_COMPONENTS, "Impossible de quantifier plus de %d composantes de couleur"},
    {JERR_QUANT_FEW_COLORS, "Impossible de quantifier en moins de %d couleurs"},
    {JERR_QUANT_MANY_COLORS, "Impossible de quantifier en plus de %d couleurs"},
    {JERR_SOF_DUPLICATE, "Structure de fichier JPEG invalide : deux marqueurs SOF"},
    {JERR_SOF_NO_SOS, "Structure de fichier JPEG invalide : marqueur SOS manquant"},
    {JERR_SOF_UNSUPPORTED, "Procédé JPEG non pris en charge : SOF de type 0x%02x"},
    {JERR_SOI_DUPLICATE, "Structure de fichier JPEG invalide : deux marqueurs SOI"},
    {JERR_SOS_NO_SOF, "Structure de fichier JPEG invalide : marqueur SOS avant le marqueur SOF"},
    {JERR_TFILE_CREATE, "Impossible de créer le fichier temporaire %s"},
    {JERR_TFILE_READ, "Échec de lecture du fichier temporaire"},
    {JERR_TFILE_SEEK, "Échec de positionnement dans le fichier temporaire"},
    {JERR_TFILE_WRITE, "Échec d'écriture du fichier temporaire : disque plein ?"},
    {JERR_TOO_LITTLE_DATA, "Le programme a transmis trop peu de lignes"},
    {JERR_UNKNOWN_MARKER, "Type de marqueur 0x%02x non pris en charge"},
    {JERR_VIRTUAL_BUG, "Erreur interne du gestionnaire de tableaux virtuels"},
    {JERR_WIDTH_OVERFLOW, "Image trop large pour cette bibliothèque"},
    {JERR_XMS_READ, "Échec de lecture en mémoire XMS"},
    {JERR_XMS_WRITE, "Échec d'écriture en mémoire XMS"},
    {JMSG_COPYRIGHT, "Droits d'auteur de la bibliothèque JPEG"},
    {JMSG_VERSION, "Version de la bibliothèque JPEG"},
    {JTRC_16BIT_TABLES, "Attention : tables de quantification trop grossières pour le JPEG de base"},
    {JTRC_ADOBE, "Marqueur Adobe APP14 : version %d, drapeaux 0x%04x 0x%04x, transformation %d"},
    {JTRC_APP0, "Marqueur APP0 inconnu (pas JFIF), longueur %u"},
    {JTRC_APP14, "Marqueur APP14 inconnu (pas Adobe), longueur %u"},
    {JTRC_DAC, "Définition de la table arithmétique 0x%02x : 0x%02x"},
    {JTRC_DHT, "Définition de la table de Huffman 0x%02x"},
    {JTRC_DQT, "Définition de la table de quantification %d, précision %d"},
    {JTRC_DRI, "Définition de l'intervalle de reprise %u"},
    {JTRC_EMS_CLOSE, "Mémoire EMS %u libérée"},
    {JTRC_EMS_OPEN, "Mémoire EMS %u obtenue"},
    {JTRC_EOI, "Fin de l'image"},
    {JTRC_HUFFBITS, "        %3d %3d %3d %3d %3d %3d %3d %3d"},
    {JTRC_JFIF, "Marqueur JFIF APP0 : version %d.%02d, densité %dx%d  %d"},
    {JTRC_JFIF_BADTHUMBNAILSIZE, "Attention : la taille de la vignette ne correspond pas à la longueur des données %u"},
    {JTRC_JFIF_EXTENSION, "Marqueur d'extension JFIF : type 0x%02x, longueur %u"},
    {JTRC_JFIF_THUMBNAIL, "    avec une vignette de %d x %d"},
    {JTRC_MISC_MARKER, "Marqueur divers 0x%02x, longueur %u"},
    {JTRC_PARMLESS_MARKER, "Marqueur 0x%02x inattendu"},
    {JTRC_QUANTVALS, "        %4u %4u %4u %4u %4u %4u %4u %4u"},
    {JTRC_QUANT_3_NCOLORS, "Quantification en %d = %d*%d*%d couleurs"},
    {JTRC_QUANT_NCOLORS, "Quantification en %d couleurs"},
    {JTRC_QUANT_SELECTED, "%d couleurs choisies pour la quantification"},
    {JTRC_RECOVERY_ACTION, "Au marqueur 0x%02x, reprise de type %d"},
    {JTRC_RST, "RST%d"},
    {JTRC_SMOOTH_NOTIMPL, "Lissage impossible avec des rapports d'échantillonnage non standard"},
    {JTRC_SOF, "Début de trame 0x%02x : largeur=%u, hauteur=%u, composantes=%d"},
    {JTRC_SOF_COMPONENT, "    Composante %d : %dhx%dv q=%d"},
    {JTRC_SOI, "Début de l'image"},
    {JTRC_SOS, "Début de passe : %d composantes"},
    {JTRC_SOS_COMPONENT, "    Composante %d : dc=%d ac=%d"},
    {JTRC_SOS_PARAMS, "  Ss=%d, Se=%d, Ah=%d, Al=%d"},
    {JTRC_TFILE_CLOSE, "Fichier temporaire %s fermé"},
    {JTRC_TFILE_OPEN, "Fichier temporaire %s ouvert"},
    {JTRC_THUMB_JPEG, "Marqueur d'extension JFIF : vignette compressée en JPEG, longueur %u"},
    {JTRC_THUMB_PALETTE, "Marqueur d'extension JFIF : vignette en palette, longueur %u"},
    {JTRC_THUMB_RGB, "Marqueur d'extension JFIF : vignette RGB, longueur %u"},
    {JTRC_UNKNOWN_IDS, "Identifiants de composantes %d %d %d inconnus, YCbCr supposé"},
    {JTRC_XMS_CLOSE, "Mémoire XMS %u libérée"},
    {JTRC_XMS_OPEN, "Mémoire XMS %u obtenue"},
    {JWRN_ADOBE_XFORM, "Code de transformation de couleurs Adobe %d inconnu"},
    {JWRN_BOGUS_PROGRESSION, "Suite progressive incohérente pour la composante %d, coefficient %d"},
    {JWRN_EXTRANEOUS_DATA, "Données JPEG corrompues : %u octets en trop avant le marqueur 0x%02x"},
    {JWRN_HIT_MARKER, "Données JPEG corrompues : fin prématurée d'un segment de données"},
    {JWRN_HUFF_BAD_CODE, "Données JPEG corrompues : code de Huffman invalide"},
    {JWRN_JFIF_MAJOR, "Attention : numéro de révision JFIF %d.%02d inconnu"},
    {JWRN_JPEG_EOF, "Fin prématurée du fichier JPEG"},
    {JWRN_MUST_RESYNC, "Données JPEG corrompues : marqueur 0x%02x trouvé au lieu de RST%d"},
    {JWRN_NOT_SEQUENTIAL, "Paramètres SOS invalides pour un JPEG séquentiel"},
    {JWRN_TOO_MUCH_DATA, "Le programme a transmis trop de lignes"},
    {JERR_BAD_CROP_SPEC, "Demande de recadrage invalide"},
    {JERR_NO_ARITH_TABLE, "La table arithmétique 0x%02x n'est pas définie"},
    {JWRN_ARITH_BAD_CODE, "Données JPEG corrompues : code arithmétique invalide"},
    {JWRN_BOGUS_ICC, "Données JPEG corrompues : marqueur ICC invalide"},
    {JERR_BAD_DROP_SAMPLING, "Composante d'indice %d : rapports d'échantillonnage discordants %d:%d, %d:%d, %c"},
};

// Taken from the table itself, so the bound in FrenchJpegMessage follows when entries are added.
constexpr int kCount = int(sizeof kFrench / sizeof kFrench[0]);

// Entry i is code i, and the table ends where the library's does: a code
// that a new library adds or moves stops the build here.
constexpr bool InCodeOrder() {
  // Runs in the compiler, for the static_assert below. If the library inserted a code at 5, the
  // entry at index 5 would carry code 6, and 6 != 5 returns false.
  for (int i = 0; i < kCount; ++i)
    if (kFrench[i].code != i) return false;
  return true;
}
// Without this a shifted entry would give the text of another message, whose conversions could ask
// for a string where integers were stored.
static_assert(InCodeOrder(), "the French messages follow libjpeg's codes one by one");
// The order check cannot see a code added after the last entry, since the entries present still
// match their positions; the count does. JMSG_LASTMSGCODE is the enumerator after the last
// message, so it equals the number of codes counted from 0.
static_assert(kCount == JMSG_LASTMSGCODE, "every code of libjpeg's table has a French text");

// Only the first percent sign matters, because the stored parameter is a union: one string or
// eight integers, not a mix. "RST%d" gives false, and so does a text without conversions, for
// which the integers are then passed and ignored.
bool TakesString(const char* format) {
  const char* percent = std::strchr(format, '%');
  // The character after the percent sign can be read even when that sign ends the text, since the
  // terminating zero follows it.
  return percent && percent[1] == 's';
}

// The parameters as the library's own formatter passes them; the format is
// one of the two tables' texts, never data from a file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void FormatWith(const jpeg_error_mgr& err, const char* format, bool string, char* out, size_t size) {
  // The flag comes from the caller and not from this format, so that the French and the English
  // text of one message read the union the same way.
  if (string) {
    std::snprintf(out, size, format, err.msg_parm.s);
    return;
  }
  // All eight are passed whatever the format uses, as printf ignores arguments beyond its
  // conversions: "Indice DHT %d invalide" takes i[0] alone. The %c of JERR_BAD_DROP_SAMPLING is
  // the sixth conversion and takes i[5], an int, which is what printf expects for a character.
  const int* i = err.msg_parm.i;
  std::snprintf(out, size, format, i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7]);
}
#pragma GCC diagnostic pop

}  // namespace

// Both ends of the range are tested before the table is read, so a negative code, or one from
// kCount up, gives nullptr. The text is a string literal: it stays valid for the whole run and the
// caller does not free it.
const char* FrenchJpegMessage(int code) { return code >= 0 && code < kCount ? kFrench[code].text : nullptr; }

int FrenchJpegMessageCount() { return kCount; }

// A code of the add-on table is left to the library's formatter; every other code is formatted
// twice from the same parameters, once in each language. A code that cannot be looked up is first
// turned into JMSG_NOMESSAGE, so the steps after that need no failure case.
void FormatJpegMessage(jpeg_common_struct* cinfo, char* buffer, size_t size) {
  // There is no room even for the terminating zero, so buffer is left untouched.
  if (size == 0) return;
  // A copy, because the replacement of an unknown code below writes to msg_code and msg_parm; the
  // library's own manager keeps what it recorded.
  jpeg_error_mgr err = *cinfo->err;
  // Both ends of the add-on range are inclusive, and the bounds count only when an add-on table is
  // set.
  const bool addOn = err.addon_message_table && err.msg_code >= err.first_addon_message &&
                     err.msg_code <= err.last_addon_message;
  if (addOn) {
    // The library's formatter is given no size and expects room for JMSG_LENGTH_MAX characters, so
    // it writes here and not into the caller's buffer, which may be shorter; the copy that follows
    // cuts the text to size.
    char library[JMSG_LENGTH_MAX];
    (*err.format_message)(cinfo, library);
    std::snprintf(buffer, size, "%s", library);
    return;
  }
  // A code of neither table is told by its number, as the library does.
  if (!err.jpeg_message_table || err.msg_code < 0 || err.msg_code > err.last_jpeg_message ||
      !FrenchJpegMessage(err.msg_code)) {
    // The number has to be saved as the parameter before msg_code is overwritten. Code 9999
    // becomes JMSG_NOMESSAGE with i[0] = 9999, and the French half reads "Code de message inconnu
    // 9999".
    err.msg_parm.i[0] = err.msg_code;
    err.msg_code = JMSG_NOMESSAGE;
  }
  // Not null here: the code either passed the test above or is now JMSG_NOMESSAGE, which is entry
  // 0.
  const char* french = FrenchJpegMessage(err.msg_code);
  // With no table the code was replaced above, so the fallback text goes with JMSG_NOMESSAGE and
  // its %d prints the number kept in i[0].
  const char* english = err.jpeg_message_table ? err.jpeg_message_table[err.msg_code] : "Bogus message code %d";
  // The English text decides, as in the library, whether the parameter is a string.
  const bool string = TakesString(english);
  // Twice the library's length leaves room for longer French wording; in either array snprintf
  // cuts what does not fit and still ends it with a zero.
  char inFrench[JMSG_LENGTH_MAX * 2];
  char inEnglish[JMSG_LENGTH_MAX];
  FormatWith(err, french, string, inFrench, sizeof inFrench);
  FormatWith(err, english, string, inEnglish, sizeof inEnglish);
  // The French text comes first, so a short buffer loses the English before any of the French.
  std::snprintf(buffer, size, "%s (%s)", inFrench, inEnglish);
}
