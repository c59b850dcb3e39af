// The screenshot helpers of the control tests, compiled into this program.
#include "tests/controls/wx/VyBarScreenshot.cpp"
