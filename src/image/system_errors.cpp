// The errno values a user meets opening, saving or dropping a file, each
// with the words a French desktop would use for it.
#include "image/system_errors.h"

#include <cerrno>
#include <cstring>

namespace {

struct SystemError {
  int code;
  const char* text;
};

// Searched from the top, so the first entry with a code wins and the order is otherwise free. Two
// names may share a value: on Linux EAGAIN also covers EWOULDBLOCK, and ENOTSUP covers EOPNOTSUPP.
constexpr SystemError kTexts[] = {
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
    {ENFILE, "Trop de fichiers ouverts sur le système"},
    {EIO, "Erreur d'entrée-sortie du disque"},
    {EFBIG, "Fichier trop grand pour le disque"},
    {ENXIO, "Périphérique ou adresse introuvable"},
    {ENODEV, "Périphérique introuvable"},
    {ETXTBSY, "Fichier occupé"},
    {EBUSY, "Périphérique ou ressource occupé"},
    {EEXIST, "Le fichier existe déjà"},
    {EXDEV, "Lien entre deux disques impossible"},
    {EINVAL, "Argument invalide"},
    {ENOMEM, "Mémoire insuffisante"},
    {EAGAIN, "Ressource temporairement indisponible"},
    {EINTR, "Appel système interrompu"},
    {EOVERFLOW, "Valeur trop grande pour le type de données"},
    {ESTALE, "Fichier réseau devenu invalide"},
    {ENOTCONN, "Le point de montage n'est plus connecté"},
    {ETIMEDOUT, "Délai d'attente dépassé"},
    {ECONNREFUSED, "Connexion refusée"},
    {EHOSTDOWN, "L'hôte est hors ligne"},
    {ENOTSUP, "Opération non prise en charge"},
};

}  // namespace

// Takes the code as an argument and never reads errno, so a caller can keep the value before later
// calls change it.
std::string SystemErrorText(int code) {
  for (const SystemError& e : kTexts)
    if (e.code == code) return e.text;
  // A code outside the table keeps its number, so the message can still be looked up. The words of
  // strerror follow the process locale and may not be French: on Linux, EPIPE in the C locale
  // gives "Erreur du système n° 32 (Broken pipe)". They are copied into the string at once, since
  // a later strerror call may overwrite its buffer.
  return "Erreur du système n° " + std::to_string(code) + " (" + std::strerror(code) + ")";
}
