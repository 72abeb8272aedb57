// The real window. SDL wants its video calls and its event loop on the process's first
// thread, so the program runs on a second thread and talks to this one only through the
// shared state below: a copy of the canvas (taken on the program's thread, at most every
// few tens of milliseconds and always before it waits), the keys typed so far and the
// finished lines, and the flags for "busy" and "closed".
#include "platform/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kCopyInterval = std::chrono::milliseconds(30);  // at most ~33 canvas copies a second
constexpr int kEventWaitMs = 16;                                // one frame at 60 Hz

// Used when no window can be opened: the program still runs, and its mode switch fails.
class NoWindowPresenter final : public Presenter {
 public:
  bool OpenMode(int& width, int& height) override {
    width = height = 0;
    return false;
  }
  bool ReadLine(const Canvas&, std::string&, const std::function<void(const std::string&)>&) override {
    return false;
  }
};

struct Shared {
  std::mutex mutex;
  std::condition_variable wake;  // the program's thread waits on it for keys
  // Canvas copy (palette indices), owned under `mutex`.
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  bool pixelsChanged = false;
  // Typing.
  std::string typing;                 // the line being typed
  std::deque<std::string> lines;      // lines ended by Enter, not yet read
  bool typingChanged = false;
  bool busy = false;
  bool takeFocus = false;             // raise the window and give it the keys again
  bool closed = false;                // the window was closed
  bool finished = false;              // the program has returned
};

class WindowPresenter final : public Presenter {
 public:
  WindowPresenter(Shared& shared, int width, int height) : shared_(shared), width_(width), height_(height) {}

  bool OpenMode(int& width, int& height) override {
    width = width_;
    height = height_;
    return true;
  }

  void Changed(const Canvas& canvas) override {
    last_ = &canvas;
    const auto now = Clock::now();
    if (now - lastCopy_ < kCopyInterval) {
      pending_ = true;
      return;
    }
    Copy(canvas);
  }

  bool ReadLine(const Canvas& canvas, std::string& line,
                const std::function<void(const std::string& typed)>& echo) override {
    Copy(canvas);
    std::unique_lock lock(shared_.mutex);
    std::string shown;
    while (true) {
      if (shared_.closed) return false;
      if (!shared_.lines.empty()) {
        line = std::move(shared_.lines.front());
        shared_.lines.pop_front();
        if (line != shown) Echo(lock, canvas, echo, line);
        return true;
      }
      if (shared_.typingChanged) {
        shared_.typingChanged = false;
        shown = shared_.typing;
        Echo(lock, canvas, echo, shown);
        continue;
      }
      shared_.wake.wait(lock);
    }
  }

  void SetBusy(bool busy) override {
    if (busy && pending_ && last_ != nullptr) Copy(*last_);  // show the page before the wait
    {
      std::lock_guard lock(shared_.mutex);
      shared_.busy = busy;
      shared_.typing.clear();
      shared_.lines.clear();
      shared_.typingChanged = false;
      // The model's progress window took the keys while it was open; without a window
      // manager nobody gives them back when it closes.
      if (!busy) shared_.takeFocus = true;
    }
    if (!busy) {
      SDL_Event event{};
      event.type = SDL_USEREVENT;
      SDL_PushEvent(&event);
    }
  }

 private:
  // Draws the echo on this thread (the canvas belongs to it) without holding the lock.
  void Echo(std::unique_lock<std::mutex>& lock, const Canvas& canvas,
            const std::function<void(const std::string&)>& echo, const std::string& typed) {
    lock.unlock();
    echo(typed);
    Copy(canvas);
    lock.lock();
  }

  void Copy(const Canvas& canvas) {
    {
      std::lock_guard lock(shared_.mutex);
      shared_.pixels = canvas.Pixels();
      shared_.width = canvas.Width();
      shared_.height = canvas.Height();
      shared_.pixelsChanged = true;
    }
    lastCopy_ = Clock::now();
    pending_ = false;
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);  // wakes the event loop
  }

  Shared& shared_;
  int width_, height_;
  Clock::time_point lastCopy_{};
  bool pending_ = false;
  const Canvas* last_ = nullptr;
};

// The SDL objects of the window, released in reverse order.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int textureWidth = 0, textureHeight = 0;

  ~Window() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  bool Open() {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    window = SDL_CreateWindow("Tarnell", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, desktop.w, desktop.h,
                              SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
      width = desktop.w;
      height = desktop.h;
    }
    // The graphics calls count in 16-bit pixels.
    if (width > 32767) width = 32767;
    if (height > 32767) height = 32767;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) return false;
    textureWidth = width;
    textureHeight = height;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return true;
  }

  void Upload(const std::vector<uint8_t>& pixels, int w, int h) {
    if (w <= 0 || h <= 0 || pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return;
    if (w != textureWidth || h != textureHeight) {
      // A canvas of another size than the window is stretched onto it.
      SDL_Texture* resized = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      if (!resized) return;
      SDL_DestroyTexture(texture);
      texture = resized;
      textureWidth = w;
      textureHeight = h;
    }
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &target, &pitch) != 0) return;
    static_assert(sizeof(uint32_t) == 4);
    uint32_t argb[16];
    for (int i = 0; i < 16; ++i)
      argb[i] = 0xFF000000u | (uint32_t{kPalette[i].r} << 16) | (uint32_t{kPalette[i].g} << 8) | kPalette[i].b;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + static_cast<ptrdiff_t>(y) * pitch);
      const uint8_t* src = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
      for (int x = 0; x < w; ++x) row[x] = argb[src[x] & 15];
    }
    SDL_UnlockTexture(texture);
  }

  // On top of every other window, with the keyboard's input.
  void TakeFocus() {
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
  }

  void Show() {
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
};

// Keys go to the line being typed; none are taken while the program is busy.
void HandleKey(Shared& shared, const SDL_Event& event) {
  std::lock_guard lock(shared.mutex);
  if (shared.busy) return;
  if (event.type == SDL_TEXTINPUT) {
    // Typed input is plain ASCII; other characters have no place in these fields.
    for (const char* c = event.text.text; *c; ++c)
      if (*c >= 0x20 && *c < 0x7F) shared.typing += *c;
  } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
    if (!shared.typing.empty()) shared.typing.pop_back();
  } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
    shared.lines.push_back(shared.typing);
    shared.typing.clear();
  } else {
    return;
  }
  shared.typingChanged = true;
  shared.wake.notify_all();
}

// SDL falls back to drivers that draw into memory when no display can be reached; a
// window there can be neither seen nor typed into, so it counts as none.
bool HasVisibleDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string name(driver);
  return name != "offscreen" && name != "dummy" && name != "evdev";
}

// A display is named for X11 or Wayland. Without one, SDL is not even asked: its probes
// of the window systems print their own complaints on standard error.
bool DisplayNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

int RunWithoutWindow(const std::function<int(Presenter&)>& program) {
  NoWindowPresenter presenter;
  return program(presenter);
}

}  // namespace

int RunInWindow(const std::function<int(Presenter&)>& program) {
  if (!DisplayNamed()) return RunWithoutWindow(program);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return RunWithoutWindow(program);
  }
  if (!HasVisibleDisplay()) {
    std::fprintf(stderr, "no window: no display to show it on\n");
    SDL_Quit();
    return RunWithoutWindow(program);
  }
  int status = 1;
  {
    auto opened = std::make_unique<Window>();
    if (!opened->Open()) {
      std::fprintf(stderr, "no window: %s\n", SDL_GetError());
      opened.reset();
      SDL_Quit();
      return RunWithoutWindow(program);
    }
    Window& window = *opened;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    Shared shared;
    WindowPresenter presenter(shared, window.width, window.height);
    std::thread worker([&] {
      int code = 1;
      try {
        code = program(presenter);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "the program ended on an unknown failure\n");
      }
      {
        std::lock_guard lock(shared.mutex);
        status = code;
        shared.finished = true;
      }
      SDL_Event event{};
      event.type = SDL_USEREVENT;
      SDL_PushEvent(&event);
    });

    std::vector<uint8_t> pixels;
    bool open = true;
    while (true) {
      SDL_Event event;
      bool repaint = false;
      if (SDL_WaitEventTimeout(&event, kEventWaitMs)) {
        do {
          switch (event.type) {
            case SDL_QUIT:
              open = false;
              break;
            case SDL_TEXTINPUT:
            case SDL_KEYDOWN:
              HandleKey(shared, event);
              break;
            case SDL_WINDOWEVENT:
              repaint = true;
              break;
            default:
              break;
          }
        } while (SDL_PollEvent(&event));
      }
      int w = 0, h = 0;
      bool finished = false;
      bool changed = false;
      bool takeFocus = false;
      {
        std::lock_guard lock(shared.mutex);
        finished = shared.finished;
        takeFocus = shared.takeFocus;
        shared.takeFocus = false;
        if (shared.pixelsChanged) {
          pixels.swap(shared.pixels);
          w = shared.width;
          h = shared.height;
          shared.pixelsChanged = false;
          changed = true;
        }
        if (!open && !shared.closed) {
          shared.closed = true;
          shared.wake.notify_all();
        }
      }
      if (finished) break;
      if (!open) {
        // Closed: hide the window at once, then let the program reach its next read
        // (a model run is waited for) and end there.
        SDL_HideWindow(window.window);
        continue;
      }
      if (takeFocus) window.TakeFocus();
      if (changed) window.Upload(pixels, w, h);
      if (changed || repaint) window.Show();
    }
    worker.join();
    SDL_StopTextInput();
  }
  SDL_Quit();
  return status;
}

}  // namespace platform
