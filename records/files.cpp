// Units: files opened for reading and for writing, and lines held in memory.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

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
// is reused, so a signal handler reading the flags never sees a half-written path.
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

void SyncFolder(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the renames are done either way
  ::close(fd);
}

}  // namespace

std::string PartialPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, base) + "." + path.substr(base) + ".partial";
}

void RemovePartialFiles() noexcept {
  for (int i = 0; i < kPartialSlots; ++i) {
    if (gPartialUsed[i].load()) ::unlink(gPartialPaths[i]);
  }
}

void RemoveStalePartials(std::span<const std::string_view> programNames) {
  for (const std::string_view programName : programNames) {
    const std::string folder = FolderOf(ResolvePath(programName));
    const std::string partial = PartialPath(DisplayName(programName));
    const std::string wanted = partial.substr(FolderOf(partial).size());
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (d == nullptr) continue;
    while (const dirent* e = ::readdir(d)) {
      if (::strcasecmp(e->d_name, wanted.c_str()) != 0) continue;
      const std::string path = folder + e->d_name;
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
  // Not published: the partial file goes, the file keeps its previous content.
  if (!partial_.empty()) ::unlink(partial_.c_str());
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
  sealed_ = true;
}

void OutputFile::Publish() {
  if (!sealed_ || partial_.empty()) return;
  struct stat st;
  if (!wrote_ && ::stat(path_.c_str(), &st) == 0) {
    // No line written: the file keeps what it held.
    ::unlink(partial_.c_str());
  } else if (::rename(partial_.c_str(), path_.c_str()) != 0) {
    FailWrite(unit_, name_, errno);
  }
  ForgetPartial(slot_);
  slot_ = -1;
  partial_.clear();
}

void OutputFile::Close() {
  Seal();
  Publish();
  SyncFolder(path_);
}

void CloseTogether(std::span<OutputFile* const> files) {
  for (OutputFile* f : files) {
    if (f != nullptr) f->Seal();
  }
  // The renames are not interrupted by a termination signal: one arriving now ends the
  // program after them, with every file replaced.
  sigset_t stop, previous;
  ::sigemptyset(&stop);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaddset(&stop, sig);
  ::pthread_sigmask(SIG_BLOCK, &stop, &previous);
  try {
    for (OutputFile* f : files) {
      if (f != nullptr) f->Publish();
    }
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  for (OutputFile* f : files) {
    if (f != nullptr) SyncFolder(f->Path());
  }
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
