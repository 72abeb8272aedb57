// Units: files opened for reading and for writing, and lines held in memory.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "records/records.h"

namespace records {

namespace {

// The next line of `data` from `pos` (without LF and a CR before it); false at the end.
inline bool NextLineOf(const std::string& data, size_t& pos, std::string& line) {
  if (pos >= data.size()) return false;
  const char* begin = data.data() + pos;
  const size_t left = data.size() - pos;
  const void* lf = std::memchr(begin, '\n', left);
  size_t len = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
  pos += lf != nullptr ? len + 1 : len;
  if (len > 0 && begin[len - 1] == '\r') --len;
  line.assign(begin, len);
  return true;
}

constexpr size_t kFlushAt = 64 * 1024;

}  // namespace

// ---------------------------------------------------------------------------------------

InputFile::InputFile(int unit, std::string_view programName) : unit_(unit), name_(DisplayName(programName)) {
  const std::string path = ResolvePath(programName);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) FailFileNotFound(unit_, name_);
    FailOpen(unit_, name_, errno);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    FailOpen(unit_, name_, EISDIR);
  }
  // One read of the whole file (more only when the file grows or the read comes up short).
  size_t size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  data_.resize(size > 0 ? size : 4096);
  size_t have = 0;
  for (;;) {
    if (have == data_.size()) data_.resize(data_.size() * 2 + 4096);
    const ssize_t n = ::read(fd, data_.data() + have, data_.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      FailOpen(unit_, name_, err);
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
    if (S_ISREG(st.st_mode) && have == size) break;  // the whole file in one read
  }
  ::close(fd);
  data_.resize(have);
}

InputFile::~InputFile() = default;

bool InputFile::NextLine(std::string& line) {
  if (!NextLineOf(data_, pos_, line)) return false;
  ++line_;
  return true;
}

void InputFile::Close() {
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
}

// ---------------------------------------------------------------------------------------

namespace {

// The partial files of the open output units, for removal when a signal ends the program.
// A slot's path is written before its flag is set, and the flag is cleared before the path
// is reused, so a signal handler or another thread reading the flags sees whole paths.
constexpr int kPartialSlots = 16;
char gPartialPaths[kPartialSlots][PATH_MAX];
std::atomic<bool> gPartialUsed[kPartialSlots];
static_assert(std::atomic<bool>::is_always_lock_free);

int RecordPartial(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kPartialSlots; ++i) {
    if (gPartialUsed[i].load()) continue;
    std::memcpy(gPartialPaths[i], path.c_str(), path.size() + 1);
    gPartialUsed[i].store(true);
    return i;
  }
  return -1;  // more units than slots: such a partial file is only removed by the next run
}

void ForgetPartial(int slot) {
  if (slot >= 0) gPartialUsed[slot].store(false);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// `path` from the root: the file is replaced where it was opened, whatever the current
// folder is by then.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: what it makes durable is done either way
  ::close(fd);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The hidden name beside `path` with `suffix`: ".NAME.suffix" in the same folder.
std::string Beside(const std::string& path, std::string_view suffix) {
  const size_t base = FolderOf(path).size();
  return path.substr(0, base) + "." + path.substr(base) + std::string(suffix);
}

// The name beside `path` that holds its previous content while a replacement is under way.
std::string BackupPath(const std::string& path) { return Beside(path, ".previous"); }

// ---------------------------------------------------------------------------------------
// Replacing several files together.
//
// All new contents are written out and synced under their partial names first. Then a
// journal in their folder lists the files, and only then is each previous file kept under a
// backup name (a second link to it) and the partial file renamed over it. When every rename
// is done, the journal goes and so do the backups. A failure part-way undoes the renames
// from the backups, so the previous files all stay. A process that ends during the
// replacement leaves the journal: the next run finishes the replacement, or undoes it when
// it cannot be finished (RecoverReplacement).
//
// The journal is a few text lines: "replace" or "undo", then one line a file, "1" or "0"
// (whether it had a previous file), a blank and its name in the folder. It is written under
// a temporary name, synced and renamed into place, so it is always whole.

constexpr std::string_view kJournal = ".replace.journal";
constexpr std::string_view kJournalNew = ".replace.journal.new";

struct Replacement {
  std::string name;     // the file's name in the folder
  bool previous;        // there was a file under that name before
  int unit = 0;         // for reports in the replacing process
  std::string display;
};

std::string PathIn(const std::string& folder, std::string_view name) { return folder + std::string(name); }

// 0, or the error that kept the journal from being written.
int WriteJournal(const std::string& folder, bool undo, const std::vector<Replacement>& files) {
  std::string text = undo ? "undo\n" : "replace\n";
  for (const Replacement& r : files) text += std::string(r.previous ? "1 " : "0 ") + r.name + "\n";
  const std::string fresh = PathIn(folder, kJournalNew);
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno;
  size_t done = 0;
  int err = 0;
  while (done < text.size() && err == 0) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && ::rename(fresh.c_str(), PathIn(folder, kJournal).c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(fresh.c_str());
    return err;
  }
  SyncFolder(folder);
  return 0;
}

// Reads the journal of `folder`; false when there is none (or it cannot be read as one).
bool ReadJournal(const std::string& folder, bool& undo, std::vector<Replacement>& files) {
  const std::string path = PathIn(folder, kJournal);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  std::string line;
  size_t pos = 0;
  if (!NextLineOf(text, pos, line) || (line != "replace" && line != "undo")) return false;
  undo = line == "undo";
  files.clear();
  while (NextLineOf(text, pos, line)) {
    if (line.size() < 3 || (line[0] != '0' && line[0] != '1') || line[1] != ' ') return false;
    const std::string name = line.substr(2);
    if (name.find('/') != std::string::npos || name == "." || name == "..") return false;
    files.push_back(Replacement{name, line[0] == '1', 0, {}});
  }
  return true;
}

// Puts every new file in place, keeping each previous one under its backup name first.
// 0 when all are in place; otherwise the error, with `failed` the file that met it. A file
// whose partial file is gone is in place already (a replacement taken up again).
int Forward(const std::string& folder, const std::vector<Replacement>& files, size_t& failed) {
  for (failed = 0; failed < files.size(); ++failed) {
    const std::string path = PathIn(folder, files[failed].name);
    const std::string partial = PartialPath(path);
    const std::string backup = BackupPath(path);
    if (!Exists(partial) || Exists(backup)) continue;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;  // nothing to keep
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // A second link keeps the file where it is; where the file system has no links, it
    // moves aside until its replacement is renamed in.
    if (::link(path.c_str(), backup.c_str()) != 0 && ::rename(path.c_str(), backup.c_str()) != 0) return errno;
  }
  SyncFolder(folder);
  for (failed = 0; failed < files.size(); ++failed) {
    const std::string path = PathIn(folder, files[failed].name);
    const std::string partial = PartialPath(path);
    if (!Exists(partial)) continue;
    if (::rename(partial.c_str(), path.c_str()) != 0) return errno;
  }
  SyncFolder(folder);
  return 0;
}

// Puts every previous file back and drops the new ones; 0, or the first error met (the
// rest is still undone). Taken up again after a failure, it undoes what is left.
int Backward(const std::string& folder, const std::vector<Replacement>& files) {
  int first = 0;
  const auto check = [&first](bool ok) {
    if (!ok && first == 0 && errno != ENOENT) first = errno;
  };
  for (const Replacement& r : files) {
    const std::string path = PathIn(folder, r.name);
    const std::string partial = PartialPath(path);
    const std::string backup = BackupPath(path);
    const bool renamed = !Exists(partial);
    if (!renamed) check(::unlink(partial.c_str()) == 0);
    if (Exists(backup)) {
      if (renamed || !Exists(path)) {
        check(::rename(backup.c_str(), path.c_str()) == 0);
      } else {
        check(::unlink(backup.c_str()) == 0);
      }
    } else if (renamed && !r.previous) {
      check(::unlink(path.c_str()) == 0);  // a file the replacement created
    }
  }
  SyncFolder(folder);
  return first;
}

// Ends a replacement: its backups go, then its journal.
void Conclude(const std::string& folder, const std::vector<Replacement>& files) {
  for (const Replacement& r : files) ::unlink(BackupPath(PathIn(folder, r.name)).c_str());
  ::unlink(PathIn(folder, kJournal).c_str());
  SyncFolder(folder);
}

}  // namespace

std::string PartialPath(const std::string& path) { return Beside(path, ".partial"); }

void RemovePartialFiles() noexcept {
  for (int i = 0; i < kPartialSlots; ++i) {
    if (gPartialUsed[i].load()) ::unlink(gPartialPaths[i]);
  }
}

void RecoverReplacement(std::span<const std::string_view> programNames) {
  if (programNames.empty()) return;
  const std::string folder = FolderOf(Absolute(ResolvePath(programNames.front())));
  bool undo = false;
  std::vector<Replacement> files;
  if (ReadJournal(folder, undo, files)) {
    size_t failed = 0;
    int err = undo ? 0 : Forward(folder, files, failed);
    if (undo || err != 0) {
      // It cannot be finished: the previous files go back.
      if (!undo) WriteJournal(folder, true, files);
      err = Backward(folder, files);
      if (err != 0) {
        std::string shown = FolderOf(DisplayName(programNames.front()));
        if (!shown.empty()) shown.pop_back();
        Fail("cannot finish or undo the replacement of files that an ended run left in folder " + shown + ": " +
             std::strerror(err));
      }
    }
    Conclude(folder, files);
  }
  // Whatever else an ended process left: no journal, so nothing of it was put in place.
  ::unlink(PathIn(folder, kJournalNew).c_str());
  for (const std::string_view programName : programNames) {
    const std::string own = FolderOf(ResolvePath(programName));
    const std::string base = DisplayName(programName).substr(FolderOf(DisplayName(programName)).size());
    const std::string wanted[] = {PartialPath(base), BackupPath(base)};
    DIR* d = ::opendir(own.empty() ? "." : own.c_str());
    if (d == nullptr) continue;
    while (const dirent* e = ::readdir(d)) {
      if (::strcasecmp(e->d_name, wanted[0].c_str()) != 0 && ::strcasecmp(e->d_name, wanted[1].c_str()) != 0) continue;
      const std::string path = own + e->d_name;
      struct stat st;
      if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) ::unlink(path.c_str());
    }
    ::closedir(d);
  }
}

OutputFile::OutputFile(int unit, std::string_view programName)
    : unit_(unit),
      name_(DisplayName(programName)),
      path_(Absolute(ResolvePath(programName))),
      partial_(PartialPath(path_)) {
  // The file itself is only checked here: it must be a file that may be replaced.
  struct stat st;
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) FailOpen(unit_, name_, EISDIR);
  if (exists && ::access(path_.c_str(), W_OK) != 0) FailOpen(unit_, name_, errno);
  slot_ = RecordPartial(partial_);
  fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) {
    const int err = errno;
    ForgetPartial(slot_);
    slot_ = -1;
    // Something left under the partial name (a folder, a link) is named; otherwise the
    // folder is at fault, and the file is named.
    struct stat left;
    FailOpen(unit_, ::lstat(partial_.c_str(), &left) == 0 ? PartialPath(name_) : name_, err);
  }
  // The replacement keeps the permissions of the file it replaces.
  if (exists) ::fchmod(fd_, st.st_mode & 07777);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Not replaced: the partial file goes, the file keeps its previous content.
  if (!partial_.empty()) ::unlink(partial_.c_str());
  Forget();
}

void OutputFile::Forget() noexcept {
  ForgetPartial(slot_);
  slot_ = -1;
  partial_.clear();
}

void OutputFile::WriteLine(std::string_view line) {
  if (fd_ < 0) Fail("write to a closed unit " + std::to_string(unit_) + ", file " + name_);
  wrote_ = true;
  buffer_.append(line.data(), line.size());
  buffer_ += "\r\n";
  if (buffer_.size() >= kFlushAt) Flush();
}

void OutputFile::WriteFixed(const Layout& layout, std::span<const OutValue> values) {
  WriteLine(FormatFixed(layout, values, &asterisks_));
}

void OutputFile::WriteFree(std::span<const OutValue> values) { WriteLine(FormatFree(values)); }

void OutputFile::WriteText(std::string_view text) { WriteLine(text); }

void OutputFile::Flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      buffer_.clear();
      FailWrite(unit_, name_, err);
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::Seal() {
  if (fd_ < 0) return;
  Flush();
  if (::fsync(fd_) != 0 && errno != EINVAL) FailWrite(unit_, name_, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) FailWrite(unit_, name_, errno);
}

void OutputFile::Close() {
  OutputFile* const self[] = {this};
  ReplaceTogether(self);
}

void ReplaceTogether(std::span<OutputFile* const> units) {
  std::vector<OutputFile*> open;
  for (OutputFile* f : units) {
    if (f != nullptr && !f->partial_.empty()) open.push_back(f);
  }
  for (OutputFile* f : open) f->Seal();

  // The files to rename: a unit with no line written leaves an existing file as it was.
  std::vector<OutputFile*> renamed;
  std::vector<Replacement> files;
  std::string folder;
  for (OutputFile* f : open) {
    const bool previous = Exists(f->path_);
    if (!f->wrote_ && previous) {
      f->Discard();
      continue;
    }
    const std::string own = FolderOf(f->path_);
    if (files.empty()) folder = own;
    if (own != folder) Fail("files replaced together must share a folder: " + f->name_);
    ::unlink(BackupPath(f->path_).c_str());  // no replacement is under way: a backup is stale
    renamed.push_back(f);
    files.push_back(Replacement{f->path_.substr(own.size()), previous, f->unit_, f->name_});
  }
  if (files.empty()) return;

  if (files.size() == 1) {
    // One file is replaced by one rename: nothing to journal, nothing to undo.
    const std::string path = PathIn(folder, files[0].name);
    if (::rename(PartialPath(path).c_str(), path.c_str()) != 0) FailWrite(files[0].unit, files[0].display, errno);
    SyncFolder(folder);
  } else {
    if (const int err = WriteJournal(folder, false, files); err != 0) {
      const std::string shown = FolderOf(files[0].display) + std::string(kJournal);
      Fail("cannot write file " + shown + ": " + std::strerror(err));
    }
    size_t failed = 0;
    if (const int err = Forward(folder, files, failed); err != 0) {
      WriteJournal(folder, true, files);
      if (Backward(folder, files) == 0) Conclude(folder, files);
      const Replacement& at = files[std::min(failed, files.size() - 1)];
      FailWrite(at.unit, at.display, err);
    }
    Conclude(folder, files);
  }
  for (OutputFile* f : renamed) f->Forget();
}

// ---------------------------------------------------------------------------------------

FolderLock::FolderLock(std::string_view programFolder) {
  const std::string folder = ResolvePath(programFolder);
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    busy_ = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

// ---------------------------------------------------------------------------------------

StringSource::StringSource(std::string_view text, int unit, std::string_view name)
    : text_(text), unit_(unit), name_(DisplayName(name)) {}

bool StringSource::NextLine(std::string& line) {
  if (!NextLineOf(text_, pos_, line)) return false;
  ++line_;
  return true;
}

}  // namespace records
