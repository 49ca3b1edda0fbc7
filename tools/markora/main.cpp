// markora: encodes, decodes and annotates values of the markora interface in their wire form.

#include "command_line.h"

#ifdef _WIN32
// The wide entry point: the command line as typed, whatever the ANSI code page can hold.
int wmain(int argc, wchar_t** argv) { return markora_tool::runProcess(argc, argv); }
#else
int main(int argc, char** argv) { return markora_tool::runProcess(argc, argv); }
#endif
