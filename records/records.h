// The text-record library of both programs: units, fixed-column layouts, free-format
// records, whole-line text, in-memory records and the run-time reports.
//
// Lines are bytes: nothing is converted, widths count bytes (GBK texts stay GBK).
// Every line written ends in CR LF; a line read ends at LF, a CR before it is dropped,
// and a last line without a line feed still counts as a line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace records {

// ---------------------------------------------------------------------------------------
// Ending a program on a report.
//
// Every failure of either program is thrown as a RunError carrying the report text.
// Each program's main catches it, prints the report on standard error and exits non-zero;
// output units that were not closed drop what they wrote and leave their files as they were.
class RunError : public std::runtime_error {
 public:
  explicit RunError(const std::string& report) : std::runtime_error(report) {}
};

[[noreturn]] void Fail(const std::string& report);

// The report of an input file that is not there (FailFileNotFound), apart from the others so
// that a reader can say how the file comes to be.
class FileNotFound : public RunError {
 public:
  using RunError::RunError;
};

// The run-time reports that name no line; `name` is the file as the program spelled it, with
// '/'. The reports about input lines are InputErrors (below). A missing file is a FileNotFound.
[[noreturn]] void FailFileNotFound(int unit, std::string_view name);   // "file not found, unit %d, file %s"
[[noreturn]] void FailOverflow(int unit, std::string_view name);       // "output statement overflows record, unit %d, file %s"

// What a read fills, as its reports name it: " (NYEARS)". A report about one value of a
// read of several names that value, by a name of its own (the species row's "DRCLASS") or
// by its number after the setting's name ("P0, month 3"); the end-of-file report, and every
// report of a read that has neither, names the setting. A Setting only refers to the texts
// it is given: they must outlive the read.
class Setting {
 public:
  Setting() = default;  // nothing named: the report says only where
  Setting(const char* name) : name_(name) {}
  Setting(std::string_view name) : name_(name) {}
  Setting(const std::string& name) : name_(name) {}
  // Values with names of their own, one per variable of the read.
  Setting(std::string_view name, std::span<const char* const> values) : name_(name), values_(values) {}
  // Values numbered from 1 after the setting: Numbered("P0", "month") names value 2 "P0, month 3".
  static Setting Numbered(std::string_view name, std::string_view each);

  std::string_view Name() const { return name_; }
  // The name of 0-based value `value` of the read; -1 (or a value without a name): the setting's.
  std::string Label(int value) const;

 private:
  std::string_view name_;
  std::span<const char* const> values_;
  std::string_view each_;
};

// A report about an input line that says where: the report text of its cause with unit and
// file, then the line (", line 8", or ", after line 31" when the file ended there), the
// setting read there when the reader names it (" (NYEARS)") and the text found (": "5O0"").
class InputError : public RunError {
 public:
  enum class Cause : uint8_t {
    EndOfFile,   // "end-of-file during read"
    Conversion,  // "input conversion error": a fixed-column field its variable cannot take
    Syntax,      // "list-directed I/O syntax error"
    Range,       // "value out of range": a free-format number beyond its variable's type
    FieldRange,  // "input conversion error" too, the text found followed by " (value out of
                 // range)": a fixed-column field holding a number beyond its variable's type
  };
  // `value`: the 0-based variable of the read that failed, -1 for none; `setting` names it.
  InputError(Cause cause, int unit, std::string_view name, int64_t line, std::string_view found, int value,
             const Setting& setting = {});

  const char* what() const noexcept override { return text_.c_str(); }
  Cause cause() const { return cause_; }
  int64_t line() const { return line_; }
  int value() const { return value_; }

 private:
  Cause cause_;
  int64_t line_;  // number of the line; with EndOfFile the last line there was; -1: unknown
  int value_;
  std::string text_;
};

// Reports that a file could not be opened or written, with the system's reason:
// "cannot open unit %d, file %s: %s", "cannot write unit %d, file %s: %s".
[[noreturn]] void FailOpen(int unit, std::string_view name, int error);
[[noreturn]] void FailWrite(int unit, std::string_view name, int error);

// Unit and name under which in-memory records report.
inline constexpr int kInternalUnit = -1;
inline constexpr std::string_view kInternalName = "internal record";

// ---------------------------------------------------------------------------------------
// Shared helpers.

// Truncation toward zero, defined everywhere: NaN gives 0, values beyond the 32-bit range
// (infinities included) give INT32_MIN or INT32_MAX.
int32_t TruncToInt(float x);
int32_t TruncToInt(double x);

// Characters of the programs' texts, which are GBK: a lead byte 0x81 to 0xFE followed by a
// trail byte 0x40 to 0xFE other than 0x7F is one character of two bytes; every other byte is
// a character of its own. A text shown to the user is cut only between whole characters.

// The length of the character that starts at byte `at`: 1 or 2, 0 at the end of the text.
size_t GbkCharLength(std::string_view text, size_t at);
// The length of the longest run of whole characters from the start that fits in `bytes` bytes.
size_t GbkWholePrefix(std::string_view text, size_t bytes);

// File names as the programs spell them ("PlotSite\PARA.DAT", "PlotSite\Process.dat"):
// backslashes become '/'. An existing file is found by its exact name first, then by a
// case-insensitive match of each component in its folder; a name that matches nothing keeps
// the program's spelling (a file written under it is created with that spelling).
std::string DisplayName(std::string_view programName);   // backslashes turned to '/'
std::string ResolvePath(std::string_view programName);   // the path to open on disk

// ---------------------------------------------------------------------------------------
// Fixed-column layouts.

struct Field {
  enum class Kind : uint8_t { Integer, Fixed, Text, TextOwn, Blanks, Literal, Group };
  Kind kind = Kind::Blanks;
  int width = 0;         // Integer, Fixed, Text: field width; Blanks: number of columns
  int decimals = 0;      // Fixed: decimals
  std::string literal;   // Literal: its bytes
  int repeat = 0;        // Group: at most this many repetitions of `group`
  std::vector<Field> group;
};
using Layout = std::vector<Field>;

Field Int(int width);                    // integer w
Field Fix(int width, int decimals);      // fixed-point w.d
Field Text(int width);                   // text w
Field Text();                            // text of the value's own length
Field Blanks(int n);                     // n blanks
Field Lit(std::string_view text);        // literal text
Field Repeat(int times, Layout fields);  // k x (fields)

// A value to write: a 32-bit integer, a single-precision real or a text.
using OutValue = std::variant<int32_t, float, std::string_view>;

// A variable to read into. A text variable has a fixed length in bytes: after a read the
// string holds exactly `length` bytes.
struct TextVar {
  std::string* text;
  size_t length;
};
using InVar = std::variant<int32_t*, float*, TextVar>;

// Formats one fixed-column record (no line end). `asterisks`, when given, is increased by
// the number of value fields written as asterisks.
std::string FormatFixed(const Layout& layout, std::span<const OutValue> values, int64_t* asterisks = nullptr);

// Field writers, exposed for tests and for the few places that build a line by hand.
std::string FormatInteger(int32_t value, int width);           // asterisks when too wide
std::string FormatFixedPoint(float value, int width, int decimals);  // ties to even; NaN, inf: asterisks

// Parses one fixed-column record from `line`. Columns beyond the line read as blanks.
// A field its variable cannot take fails with the conversion report of (unit, name) at
// line `lineNumber` (none when -1) naming `setting`; a number too large for its variable
// fails with the same report, "(value out of range)" added.
void ParseFixed(std::string_view line, const Layout& layout, std::span<const InVar> vars, int unit,
                std::string_view name, int64_t lineNumber = -1, const Setting& setting = {});

// ---------------------------------------------------------------------------------------
// Sources of input lines: a file opened for reading, or the typed lines of the front end.

class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its end; false at the end of the input.
  virtual bool NextLine(std::string& line) = 0;
  virtual int Unit() const = 0;
  virtual std::string_view Name() const = 0;  // as the program spelled it, with '/'
  // The number of the line NextLine returned last (0 before the first); -1 where a source
  // does not count its lines.
  virtual int64_t LineNumber() const { return -1; }
};

// The readers below name `setting` in their reports (see Setting).

// The end-of-file report of `in`, after the last line it gave.
[[noreturn]] void FailEndOfFile(const LineSource& in, const Setting& setting = {});

// Reads one fixed-column record: consumes exactly one line (end-of-file report when none).
void ReadFixed(LineSource& in, const Layout& layout, std::span<const InVar> vars, const Setting& setting = {});

// Reads one free-format record: fills `vars` from as many lines as needed and drops the rest
// of the last one; with no variables it skips exactly one line. Blanks, tabs and one comma
// separate; a slash ends the read; null values and r*v, r* repeat forms are honoured.
// Returns how many variables, from the first, were given a value: all of them unless a slash
// or a null value left one as it was (the values read after a null value are still taken).
size_t ReadFree(LineSource& in, std::span<const InVar> vars, const Setting& setting = {});

// Reads a whole-line text into a variable of `length` bytes (cut or blank-padded).
void ReadText(LineSource& in, std::string& text, size_t length, const Setting& setting = {});

// Skips `count` lines (end-of-file report when the input ends first).
void SkipLines(LineSource& in, int64_t count, const Setting& setting = {});

// A file opened for reading ("open an existing file"). A missing file fails with the
// file-not-found report; reading never creates a file.
class InputFile final : public LineSource {
 public:
  InputFile(int unit, std::string_view programName);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool NextLine(std::string& line) override;
  int Unit() const override { return unit_; }
  std::string_view Name() const override { return name_; }
  int64_t LineNumber() const override { return line_; }
  void Close();

 private:
  int unit_;
  std::string name_;
  std::string data_;  // the whole file, read at opening
  size_t pos_ = 0;
  int64_t line_ = 0;
};

// A file opened for writing ("open a file, creating it when missing"). The lines go to a
// partial file beside it (".NAME.partial" in the same folder); the file itself is replaced
// whole only when it is closed, by an atomic rename once everything is on disk. Until then it
// keeps its previous content, and a unit destroyed without being closed (a run that failed)
// removes its partial file and leaves the file as it was. A unit closed without any line
// written leaves an existing file as it was and creates a missing one empty.
// The file's name is resolved when it is opened; a folder under that name, a file that may
// not be written or a partial file that cannot be created is reported with the system's reason.
class OutputFile {
 public:
  OutputFile(int unit, std::string_view programName);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void WriteFixed(const Layout& layout, std::span<const OutValue> values);
  // Integers as integer fields of width 12, texts as their bytes, nothing between items.
  void WriteFree(std::span<const OutValue> values);
  void WriteText(std::string_view text);  // whole-line text, trailing blanks included
  void WriteLine(std::string_view line);  // a line already formatted (CR LF is added)
  void Close();                           // ReplaceTogether with this unit alone

  int Unit() const { return unit_; }
  std::string_view Name() const { return name_; }
  const std::string& Path() const { return path_; }  // the file replaced at the end
  int64_t AsteriskFields() const { return asterisks_; }  // value fields written as asterisks

 private:
  friend void ReplaceTogether(std::span<OutputFile* const> units);
  void Seal();  // writes out, syncs and closes the partial file
  void Flush();
  void Discard() noexcept;
  void Forget() noexcept;  // the partial file is no longer this unit's to remove
  int unit_;
  std::string name_;
  std::string path_;
  std::string partial_;
  int fd_ = -1;
  int slot_ = -1;  // entry in the list of partial files removed on a termination signal
  bool wrote_ = false;
  std::string buffer_;
  int64_t asterisks_ = 0;
};

// Closes the units and replaces their files together, all or none: every partial file is
// written out and synced first, then the files are renamed over their names under a journal
// in their (one) folder, each previous file kept aside until all are in place. A failure at
// any point leaves every previous file as it was, whichever file it met. A process that ends
// during the renames leaves the journal for RecoverReplacement. Units already closed are
// passed over.
void ReplaceTogether(std::span<OutputFile* const> units);

// What the next run does first, in the folder it has locked: finishes a replacement that an
// ended process left under way, or undoes it where it cannot be finished, so the files are
// either all new or all previous; then removes the partial files and backups left of
// `programNames` (whatever the letter case of the name they belong to).
void RecoverReplacement(std::span<const std::string_view> programNames);

// The partial file that OutputFile writes for the file at `path`.
std::string PartialPath(const std::string& path);

// Removes the partial files of the units still open. Safe in a signal handler and on another
// thread: it only unlinks paths recorded when the units were opened.
void RemovePartialFiles() noexcept;

// An exclusive advisory lock on a folder, held while the object lives and released by the
// kernel when the process ends in any way. Busy() tells that another process holds it; a
// folder that cannot be opened is not locked (the first file opened in it reports that).
class FolderLock {
 public:
  explicit FolderLock(std::string_view programFolder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};

// Formats a free-format record (no line end) as OutputFile::WriteFree writes it.
std::string FormatFree(std::span<const OutValue> values);

// ---------------------------------------------------------------------------------------
// In-memory records: a text variable of `length` bytes stands in for one line.

// Writes a fixed-column record into a text of `length` bytes, blank-filled first.
// A record longer than `length` fails with the overflow report.
std::string FormatIntoText(size_t length, const Layout& layout, std::span<const OutValue> values);

// Reads a fixed-column record from a text, as from a line of that length.
void ReadFromText(std::string_view text, const Layout& layout, std::span<const InVar> vars);

// The same with a status request: 0 when the read succeeded, a positive value when a field
// could not be converted (the variables then hold what was read before the fault).
int ReadFromTextStatus(std::string_view text, const Layout& layout, std::span<const InVar> vars);

// A line source over lines held in memory (tests, typed lines).
class StringSource final : public LineSource {
 public:
  StringSource(std::string_view text, int unit = kInternalUnit, std::string_view name = kInternalName);
  bool NextLine(std::string& line) override;
  int Unit() const override { return unit_; }
  std::string_view Name() const override { return name_; }
  int64_t LineNumber() const override { return line_; }
  // Numbers the lines from `first` on (a single line taken out of a file keeps its number).
  void NumberFrom(int64_t first) { line_ = first - 1; }

 private:
  std::string text_;
  size_t pos_ = 0;
  int unit_;
  std::string name_;
  int64_t line_ = 0;
};

}  // namespace records
