#pragma once

// What the table selector knows of a table's open ticket: the sum of the open
// amounts read for it. Every status comes from the server, so it is open.
struct ClassicTableStatus {
    double total = 0;
    bool open = true;

    friend bool operator==(const ClassicTableStatus&, const ClassicTableStatus&) = default;
};
