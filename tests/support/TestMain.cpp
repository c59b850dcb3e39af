/*
 * Runs the tests without a wx application; RunAllTests' result is the exit code.
 */
#include "tests/support/TestSupport.h"

int main(int argc, char** argv) { return vy::test::RunAllTests(argc, argv); }
