// The main of the platform's tests: the platform alone, nothing of the program configured.
#include "support/RunTests.h"

int main(int argc, char** argv) { return runTests(argc, argv, nullptr); }
