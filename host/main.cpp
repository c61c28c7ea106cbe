// The native host's entry.
#include "startup.h"

int main(int argc, char** argv) { return quillet::app_main(argc, argv); }
