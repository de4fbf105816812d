// The sales screen with a catalogue of 100 000 articles in 1 000 families,
// from the session start to the screen painted, against the same requests
// posted bare, in turns. Printed as medians of the runs: both times and their
// ratio, the interface thread's CPU time on each side, the event loop's
// longest stall and the heap each side holds at its end. Budget: the event
// loop never stalls for more than 100 ms.
#include "sales_screen_path.h"

int main(int argc, char** argv) {
    return bench::runSalesScreenStarts(argc, argv, {{100000, 1000, {}, 100}}, 5);
}
