// reg: the registry tool of the emulated machine.
#include <cstdio>
#include <string>
#include <vector>

#include "RegCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quibex::reg::RunRegCommand(args, quibex::reg::Streams{stdout, stderr, stdin});
}
