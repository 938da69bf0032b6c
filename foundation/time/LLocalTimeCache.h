#pragma once
// Local date and time fields to seconds since 1970, fast for listings.
//
// Archive listings convert one date per entry, and mktime reads the time
// zone again on every call. Each day's midnight is kept (a small table per
// thread), and a time of a day without a change of the UTC offset is that
// midnight plus the time of day. Every other case (a day with a daylight
// saving change, fields out of range, years the year rule maps) goes to
// LDateTime::Set, so the answer always equals it: -1 when mktime fails.
// The kept midnights belong to the time zone in force when they were made;
// the program never changes its zone while it runs.

#include <ctime>

std::time_t LCachedLocalTime(int year, int month, int day, int hour, int minute, int second);
