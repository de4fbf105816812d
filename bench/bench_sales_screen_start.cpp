// Session start to the sales screen painted on a single-till terminal, with a
// catalogue of 200 articles in 10 families and of 20 000 in 400, against the
// same requests posted bare, in turns. Printed per size, as medians of the
// runs: both times and their ratio, the interface thread's CPU time on each
// side, the event loop's longest stall and the heap each side holds at its
// end. Budgets: at most 5 times bare at 200 articles and 3 times at 20 000.
#include "sales_screen_path.h"

int main(int argc, char** argv) {
    return bench::runSalesScreenStarts(argc, argv, {{200, 10, 5, {}}, {20000, 400, 3, {}}}, 7);
}
