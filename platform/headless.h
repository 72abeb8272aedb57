// A presenter without a window: the canvas stays in memory, typed lines come from a
// stream. The page driver uses it to save every page as DIR/page-NNN.png with the texts
// drawn on it in DIR/page-NNN.jsonl.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace platform {

class HeadlessPresenter : public Presenter {
 public:
  // `input`: where typed lines come from (one a line; nullptr: none). `pageDir`: where pages
  // are saved at every line read (empty: not saved).
  HeadlessPresenter(int width, int height, std::FILE* input, std::string pageDir = "");

  bool OpenMode(int& width, int& height) override;
  void TextDrawn(const DrawnText& text) override;
  bool ReadLine(const Canvas& canvas, std::string& line,
                const std::function<void(const std::string& typed)>& echo) override;

  // Lines to give before reading `input` (tests).
  void QueueLines(const std::vector<std::string>& lines);
  int PagesSaved() const { return pages_; }
  const std::vector<DrawnText>& TextsSincePage() const { return texts_; }
  bool modeAvailable = true;  // tests: false makes EnterGraphicsMode fail

 private:
  int width_, height_;
  std::FILE* input_;
  std::string pageDir_;
  std::vector<std::string> queued_;
  size_t nextQueued_ = 0;
  std::vector<DrawnText> texts_;
  int pages_ = 0;
};

}  // namespace platform
