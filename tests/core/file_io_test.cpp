// Reading picture files whole and saving files atomically: what a failure
// reports and what it leaves behind, on a full disk and in a folder that
// cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "image/file_io.h"
#include "jpeg_maker.h"
#include "scratch_fs.h"

namespace {

// The bytes follow from n and seed alone, so a test rebuilds the content it expects by calling
// this again with the same arguments instead of keeping a copy. Different seeds tell old content
// from new after a failed or finished write.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  uint32_t s = seed;
  // The state is stepped before each byte is taken, and the byte comes from bits 16 to 23, because
  // the low bits of such a generator repeat after very short cycles.
  for (uint8_t& b : bytes) s = s * 1103515245u + 12345u, b = uint8_t(s >> 16);
  return bytes;
}

// Copied into a standard vector so that EXPECT_EQ can compare it with what Bytes returns.
std::vector<uint8_t> Plain(const FileBytes& bytes) { return {bytes.begin(), bytes.end()}; }

bool Write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  return WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

TEST(ReadWholeFile, ReadsAnyNameAndReportsTheSystemsMessage) {
  ScratchDir dir;
  const std::vector<uint8_t> content = Bytes(200000, 1);
  // Spaces, accents, other scripts, a leading dot and even a newline are legal in a file name
  // here, so the path must reach the system unchanged.
  for (const char* name : {"plain.jpg", "avec espace é.JPG", "写真 фото.jpg", ".hidden", "a\nb.jpg"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteBytes(dir.File(name), content));
    FileBytes read;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(dir.File(name), read, error)) << error;
    EXPECT_EQ(Plain(read), content);
  }
  ASSERT_TRUE(WriteBytes(dir.File("empty.jpg"), {}));
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
  // rather than fail it.
  ASSERT_EQ(::mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.File("folder.jpg").c_str(), 0700), 0);
  struct Case {
    const char* name;
    const char* message;  // empty: read, with nothing in it
  };
  // The last case relies on plain.jpg, written by the loop above: a regular file used as a folder
  // in the path.
  for (const Case& c : {Case{"missing.jpg", "Fichier ou dossier introuvable"}, Case{"folder.jpg", "C'est un dossier, pas un fichier"},
                        Case{"pipe.jpg", "Pas un fichier ordinaire"}, Case{"empty.jpg", ""},
                        Case{"plain.jpg/x.jpg", "Un élément du chemin n'est pas un dossier"}}) {
    SCOPED_TRACE(c.name);
    // The 9 is a marker: a refused read must leave it in place, while reading the empty file must
    // clear it.
    FileBytes read{9};
    std::string error;
    const bool ok = ReadWholeFile(dir.File(c.name), read, error);
    EXPECT_EQ(ok, *c.message == '\0');
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(Plain(read), ok ? std::vector<uint8_t>{} : std::vector<uint8_t>{9});
  }
}

TEST(ReadWholeFile, RefusesAFileOverTheLimitBeforeReadingIt) {
  ScratchDir dir;
  // 3 << 20 is 3145728 bytes, over the limit of 2 << 20 = 2097152 passed below; the message gives
  // the size in bytes and the limit in units of 2^20.
  ASSERT_TRUE(WriteBytes(dir.File("big.jpg"), Bytes(3 << 20, 2)));
  FileBytes read;
  std::string error;
  EXPECT_FALSE(ReadWholeFile(dir.File("big.jpg"), read, error, 2 << 20));
  EXPECT_EQ(error, "Fichier trop grand : 3145728 octets (la limite est de 2 Mo)");
  EXPECT_TRUE(read.empty());
}

// The start of a file is looked at before the rest is read: a refusal there
// costs one small read whatever the file's size, and an accepted file is read
// into a buffer of exactly its size.
TEST(ReadWholeFile, LooksAtTheStartBeforeReadingTheRest) {
  ScratchDir dir;
  const std::string zeros = dir.File("zeros.jpg");
  ASSERT_TRUE(WriteBytes(zeros, {}));
  // Lengthening the empty file leaves a hole that reads as zeros, so its first byte is not 0xFF
  // and the check below turns it down.
  ASSERT_EQ(::truncate(zeros.c_str(), off_t(200) << 20), 0);  // sparse: no disk used
  size_t seen = 0;
  uint64_t told = 0;
  // Records what it was given in seen and told, then accepts only a first byte of 0xFF. It reads
  // start[0] without looking at have, so it is for files of at least one byte, as all those here
  // are.
  const StartCheck refuse = [&](const uint8_t* start, size_t have, uint64_t size, std::string& error) {
    seen = have;
    told = size;
    if (start[0] == 0xFF) return true;
    error = "refused";
    return false;
  };
  FileBytes read{9};
  std::string error;
  EXPECT_FALSE(ReadWholeFile(zeros, read, error, MaxReadBytes, refuse));
  EXPECT_EQ(error, "refused");
  EXPECT_EQ(seen, StartBytes);
  EXPECT_EQ(told, uint64_t(200) << 20);
  EXPECT_EQ(Plain(read), std::vector<uint8_t>{9});

  // The sizes fall on both sides of StartBytes, where the first read either covers the whole file
  // or leaves a remainder to append; one byte more leaves a remainder of one.
  for (size_t n : {size_t(1), StartBytes - 1, StartBytes, StartBytes + 1, size_t(3) << 20}) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> content = Bytes(n, 4);
    // Makes the check accept content whose first byte is otherwise arbitrary.
    content[0] = 0xFF;
    ASSERT_TRUE(WriteBytes(dir.File("file.jpg"), content));
    FileBytes whole;
    ASSERT_TRUE(ReadWholeFile(dir.File("file.jpg"), whole, error, MaxReadBytes, refuse)) << error;
    EXPECT_EQ(Plain(whole), content);
    EXPECT_EQ(whole.capacity(), n);
    EXPECT_EQ(seen, std::min(n, StartBytes));
    EXPECT_EQ(told, n);
  }
}

// A file its owner made read-only is not replaced, though its folder would
// let the rename through; the message is the one a write in place gets.
TEST(WriteFileAtomically, ReadOnlyFileStaysAsItIs) {
  ScratchDir dir;
  const std::string path = dir.File("garde.jpg");
  ASSERT_TRUE(WriteBytes(path, Bytes(3000, 6)));
  std::string error;
  // None of these modes lets the owner write. Root is not skipped here, so the refusal is expected
  // even where the system itself would let the write through.
  for (mode_t mode : {0444, 0400, 0000}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    EXPECT_FALSE(Write(path, Bytes(10, 7), error));
    EXPECT_EQ(error, "Permission refusée");
    ::chmod(path.c_str(), 0644);
    // The mode is put back first, since an ordinary user could not read the file under 0000.
    EXPECT_EQ(ReadBytes(path), Bytes(3000, 6));
    // A temporary file left by the refused write would show up in this list.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"garde.jpg"});
  }
  // Through a link to it, the same.
  ASSERT_EQ(::symlink("garde.jpg", dir.File("lien.jpg").c_str()), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(Write(dir.File("lien.jpg"), Bytes(10, 7), error));
  EXPECT_EQ(error, "Permission refusée");
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(ReadBytes(path), Bytes(3000, 6));
}

TEST(WriteFileAtomically, NewAndReplacedFiles) {
  ScratchDir dir;
  const std::string path = dir.File("Oiseau-2.jpg");
  std::string error;
  ASSERT_TRUE(Write(path, Bytes(5000, 3), error)) << error;
  EXPECT_EQ(ReadBytes(path), Bytes(5000, 3));
  // The mask can only be read by setting it, so it is set to 0 and restored at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // With a mask of 022 this gives 0644; a temporary file made by mkstemp and merely renamed would
  // stay at 0600.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // A shorter file replaces a longer one whole.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(Write(path, Bytes(100, 4), error)) << error;
  EXPECT_EQ(ReadBytes(path), Bytes(100, 4));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The replacement takes over the mode of the file it replaces, not the one the mask would give a
  // new file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Oiseau-2.jpg"});
  // Through a link, the file it names is replaced and the link stays.
  ASSERT_EQ(::symlink("Oiseau-2.jpg", dir.File("lien.jpg").c_str()), 0);
  ASSERT_TRUE(Write(dir.File("lien.jpg"), Bytes(70, 5), error)) << error;
  EXPECT_EQ(ReadBytes(path), Bytes(70, 5));
  // lstat looks at the link itself; stat would follow it and report a regular file.
  ASSERT_EQ(::lstat(dir.File("lien.jpg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(WriteFileAtomically, FailuresLeaveNothingBehind) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.File("dossier.jpg").c_str(), 0700), 0);
  std::string error;
  EXPECT_FALSE(Write(dir.File("dossier.jpg"), Bytes(10, 6), error));
  EXPECT_EQ(error, "C'est un dossier, pas un fichier");
  EXPECT_FALSE(Write(dir.File("absent/photo.jpg"), Bytes(10, 6), error));
  EXPECT_EQ(error, "Fichier ou dossier introuvable");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"dossier.jpg"});
  // Nor may a temporary file be left inside the folder that was named as the target.
  EXPECT_TRUE(FolderEntries(dir.File("dossier.jpg")).empty());
}

TEST(WriteFileAtomically, FolderWithoutWritePermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes whatever the permission bits say";
  ScratchDir dir;
  std::string error;
  ASSERT_TRUE(Write(dir.File("ancienne.jpg"), Bytes(1000, 11), error)) << error;
  // Without write permission on the folder no entry can be created or renamed in it, though the
  // file's own mode is unchanged: falling back to writing in place would show as changed content
  // below.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  EXPECT_FALSE(Write(dir.File("ancienne.jpg"), Bytes(500, 12), error));
  EXPECT_EQ(error, "Permission refusée");
  EXPECT_EQ(ReadBytes(dir.File("ancienne.jpg")), Bytes(1000, 11));
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"ancienne.jpg"});
  ::chmod(dir.Path().c_str(), 0755);
}

TEST(WriteFileAtomically, FullDiskKeepsTheOldFileByteForByte) {
  MountedFolder disk(64 * 1024, true);
  if (!disk.Available()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string path = disk.File("photo-2.jpg");
  std::string error;
  ASSERT_TRUE(Write(path, Bytes(20000, 7), error)) << error;
  // 300000 bytes exceed the 65536 of the disk even without the old file, so the write must fail
  // part way with the first 20000 bytes still intact.
  EXPECT_FALSE(Write(path, Bytes(300000, 8), error));
  EXPECT_EQ(error, "Plus de place sur le disque");
  EXPECT_EQ(ReadBytes(path), Bytes(20000, 7));
  // A name that did not exist before must not appear, not even as a partial file.
  EXPECT_FALSE(Write(disk.File("photo-3.jpg"), Bytes(300000, 8), error));
  EXPECT_EQ(FolderEntries(disk.Path()), std::vector<std::string>{"photo-2.jpg"});
}

TEST(WriteFileAtomically, FolderThatCannotBeWritten) {
  MountedFolder folder(64 * 1024, true);
  if (!folder.Available()) GTEST_SKIP() << "mounting a tmpfs needs root";
  std::string error;
  ASSERT_TRUE(Write(folder.File("ancienne.jpg"), Bytes(1000, 9), error)) << error;
  // Made read-only only now, because the file that must survive has to be written first.
  ASSERT_TRUE(folder.MakeReadOnly());
  // Creating a file and replacing one must fail with the same message.
  for (const char* name : {"nouvelle.jpg", "ancienne.jpg"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Write(folder.File(name), Bytes(500, 10), error));
    EXPECT_EQ(error, "Le disque est en lecture seule");
  }
  EXPECT_EQ(ReadBytes(folder.File("ancienne.jpg")), Bytes(1000, 9));
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"ancienne.jpg"});
}

}  // namespace
