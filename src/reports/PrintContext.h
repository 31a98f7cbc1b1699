#pragma once

// What a band's handlers and data parts see while a band is printed.
struct PrintContext
{
    int record = -1; // current record, -1 before the first and for bands outside the data
    int page = 1;
};
