// markora: encodes, decodes and annotates values of the markora interface in their wire form.

#include "command_line.h"
#include "platform_io.h"

int main(int argc, char** argv) {
  markora_tool::useBinaryStandardStreams();
  return markora_tool::runCommandLine(argc, argv);
}
