// Session start to the sales screen painted on a single-till terminal, with a
// catalogue of 200 articles in 10 families, of 20 000 in 400 and of 200 000 in
// 4 000, against the same requests posted bare, in turns. Printed per size,
// as medians of the runs: both times and their ratio, the interface thread's
// CPU time on each side, the event loop's longest stall, the heap each side
// holds at its end and the peak each side reached. Budgets: at most 3 times
// bare at 200 and 20 000 articles and 2 times at 200 000, and no stall over
// 50 ms at any of them.
#include "sales_screen_path.h"

int main(int argc, char** argv) {
    return bench::runSalesScreenStarts(
        argc, argv, {{200, 10, 3, 50}, {20000, 400, 3, 50}, {200000, 4000, 2, 50}}, 7);
}
