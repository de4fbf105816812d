#pragma once

// The heap's high-water mark. The benchmark programs that link heap_peak.cpp
// count every block malloc hands out and takes back, as it happens, so that a
// path's peak is seen even when it lasts a moment inside one call; a thread
// can be left out (the test back office's, whose replies are no part of the
// client's memory).
namespace bench::heap {

// What the counted threads hold now, in MiB.
double nowMiB();
// The most they held since the last reset, in MiB.
double peakMiB();
// The peak starts again from what is held now.
void resetPeak();
// The calling thread's blocks are counted no more.
void leaveOutThisThread();

// The peak of one phase above what was held at its start.
class PeakMeter {
  public:
    PeakMeter() : m_start(nowMiB()) { resetPeak(); }
    double above() const { return peakMiB() - m_start; }

  private:
    double m_start;
};

}  // namespace bench::heap
