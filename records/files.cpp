// Units: files opened for reading and for writing, and lines held in memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  if (fd < 0) FailFileNotFound(unit_, name_);
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    FailFileNotFound(unit_, name_);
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
      ::close(fd);
      FailFileNotFound(unit_, name_);
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
    if (S_ISREG(st.st_mode) && have == size) break;  // the whole file in one read
  }
  ::close(fd);
  data_.resize(have);
}

InputFile::~InputFile() = default;

bool InputFile::NextLine(std::string& line) { return NextLineOf(data_, pos_, line); }

void InputFile::Close() {
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
}

// ---------------------------------------------------------------------------------------

OutputFile::OutputFile(int unit, std::string_view programName)
    : unit_(unit), name_(DisplayName(programName)), path_(ResolvePath(programName)) {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) FailFileNotFound(unit_, name_);
  file_ = ::fdopen(fd, "wb");  // fdopen never truncates
  if (file_ == nullptr) {
    ::close(fd);
    FailFileNotFound(unit_, name_);
  }
}

OutputFile::~OutputFile() {
  try {
    Close();
  } catch (...) {
    // A destructor must not throw; whatever could be written has been.
  }
}

void OutputFile::WriteLine(std::string_view line) {
  if (file_ == nullptr) Fail("write to a closed unit " + std::to_string(unit_) + ", file " + name_);
  if (!truncated_) {
    // The first line written ends the file here: it then holds only the lines written.
    if (::ftruncate(::fileno(file_), 0) != 0) {
      Fail("cannot write unit " + std::to_string(unit_) + ", file " + name_ + ": " + std::strerror(errno));
    }
    truncated_ = true;
  }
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
  if (file_ == nullptr || buffer_.empty()) return;
  const int fd = ::fileno(file_);
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      buffer_.clear();
      Fail("cannot write unit " + std::to_string(unit_) + ", file " + name_ + ": " + std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::Close() {
  if (file_ == nullptr) return;
  try {
    Flush();
  } catch (...) {
    std::fclose(file_);
    file_ = nullptr;
    throw;
  }
  std::fclose(file_);
  file_ = nullptr;
}

// ---------------------------------------------------------------------------------------

StringSource::StringSource(std::string_view text, int unit, std::string_view name)
    : text_(text), unit_(unit), name_(DisplayName(name)) {}

bool StringSource::NextLine(std::string& line) { return NextLineOf(text_, pos_, line); }

}  // namespace records
