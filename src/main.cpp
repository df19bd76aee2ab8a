/*
 * Entry point: passes the arguments to basMain::Main and returns its result as the exit code.
 */
#include "app/basMain.h"

int main(int argc, char** argv) {
    return basMain::Main(argc, argv);
}
