#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the
// application connects to the display and reads its texts. Otherwise the
// first font the interface asks for reads it on the main thread, before the
// first window can be drawn.
class FontConfigWarmUp {
  public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Returns once the configuration is read: fonts may be asked for then.
    void wait();

  private:
    std::thread m_thread;
};
