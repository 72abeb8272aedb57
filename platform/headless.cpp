// The headless presenter: pages stay in memory and can be saved; typed lines come from a
// queue, then from a stream.
#include <cstring>

#include "platform/headless.h"
#include "platform/png.h"

namespace platform {

namespace {

// A JSON string of bytes: quotes, backslashes and control bytes escaped; bytes above 127
// written as \u00XX so that the file stays valid UTF-8 whatever the bytes are.
std::string JsonString(const std::string& bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\u00";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

// Reads one line of any length; false at the end of the stream with nothing read.
bool ReadStreamLine(std::FILE* input, std::string& line) {
  line.clear();
  if (!input) return false;
  char buffer[1024];
  bool any = false;
  while (std::fgets(buffer, sizeof buffer, input)) {
    any = true;
    const size_t n = std::strlen(buffer);
    line.append(buffer, n);
    if (n > 0 && buffer[n - 1] == '\n') break;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return any;
}

}  // namespace

HeadlessPresenter::HeadlessPresenter(int width, int height, std::FILE* input, std::string pageDir)
    : width_(width), height_(height), input_(input), pageDir_(std::move(pageDir)) {}

bool HeadlessPresenter::OpenMode(int& width, int& height) {
  if (!modeAvailable || width_ <= 0 || height_ <= 0) return false;
  width = width_;
  height = height_;
  return true;
}

void HeadlessPresenter::TextDrawn(const DrawnText& text) { texts_.push_back(text); }

bool HeadlessPresenter::ReadLine(const Canvas& canvas, std::string& line,
                                 const std::function<void(const std::string& typed)>& echo) {
  if (!pageDir_.empty()) {
    ++pages_;
    char name[32];
    std::snprintf(name, sizeof name, "/page-%03d", pages_);
    const std::string base = pageDir_ + name;
    SavePng(canvas, base + ".png");
    if (std::FILE* f = std::fopen((base + ".jsonl").c_str(), "wb")) {
      for (const DrawnText& t : texts_) {
        const std::string record = "{\"x\":" + std::to_string(t.x) + ",\"y\":" + std::to_string(t.y) +
                                   ",\"colour\":" + std::to_string(t.colour) + ",\"font\":" + JsonString(t.font) +
                                   ",\"text\":\"" + Hex(t.bytes) + "\"}\n";
        std::fwrite(record.data(), 1, record.size(), f);
      }
      std::fclose(f);
    }
  }
  texts_.clear();

  if (nextQueued_ < queued_.size()) {
    line = queued_[nextQueued_++];
  } else if (!ReadStreamLine(input_, line)) {
    return false;
  }
  if (echo) echo(line);
  return true;
}

void HeadlessPresenter::QueueLines(const std::vector<std::string>& lines) {
  queued_.insert(queued_.end(), lines.begin(), lines.end());
}

}  // namespace platform
