#pragma once
// The order of list columns: texts compare byte by byte with ASCII letters
// upper-cased (other bytes as signed values, so bytes of 0x80 and above sort
// before ASCII), except that runs of decimal digits compare by their value.
// Equal numbers go on after their runs; when both texts end right after
// equal numbers the shorter run sorts first ("1" before "01"). The empty
// text sorts before any other. Answers negative, 0 or positive.

int NaturalCompare(const char* a, const char* b);
