#pragma once
// Helpers shared by the 7-Zip tests.

#include "tests/support/TestData.h"
