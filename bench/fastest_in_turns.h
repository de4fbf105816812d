#pragma once

// Two steps taken in turn, so that the machine's other load falls on both
// alike; the fastest of each is what is compared, as load only adds to a step.
#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace bench {

// The fastest first() and the fastest second() over the turns, in nanoseconds.
template <typename First, typename Second>
std::pair<double, double> fastestInTurns(int turns, First first, Second second) {
    double fastestFirst = 1e18;
    double fastestSecond = 1e18;
    QElapsedTimer timer;
    for (int turn = 0; turn < turns; ++turn) {
        timer.start();
        first();
        fastestFirst = std::min(fastestFirst, double(timer.nsecsElapsed()));
        timer.start();
        second();
        fastestSecond = std::min(fastestSecond, double(timer.nsecsElapsed()));
    }
    return {fastestFirst, fastestSecond};
}

}  // namespace bench
