// The screenshot helpers of the window tests, built into this test program.
#include "tests/controls/wx/VyBarScreenshot.cpp"
