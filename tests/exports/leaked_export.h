// The mark that exports a symbol of the test libraries which tools/check-exports must refuse,
// whatever the visibility they are built with.
#ifndef MARKORA_TEST_LEAKED_EXPORT_H
#define MARKORA_TEST_LEAKED_EXPORT_H

#if defined(_WIN32)
#define LEAKED_EXPORT __declspec(dllexport)
#else
#define LEAKED_EXPORT __attribute__((visibility("default")))
#endif

#endif  // MARKORA_TEST_LEAKED_EXPORT_H
