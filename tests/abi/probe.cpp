// A library in versions that differ from the first in one way each, as a change to markora's
// ABI would: tools/check-abi must pass the one that only adds and refuse every other.

#if defined(_WIN32)
#define PROBE_EXPORT __declspec(dllexport)
#else
#define PROBE_EXPORT __attribute__((visibility("default")))
#endif

// A version that changes one function and adds another: the change must fail it, and the
// addition still be listed.
#ifdef PROBE_CHANGED_AND_ADDED
#define PROBE_RETURN_CHANGED
#define PROBE_FUNCTION_ADDED
#endif

namespace probe {

struct PROBE_EXPORT Shape {
  int width;
#ifdef PROBE_LAYOUT_CHANGED
  int height;
#endif
};

PROBE_EXPORT int area(const Shape& shape) { return shape.width; }

#ifdef PROBE_RETURN_CHANGED
PROBE_EXPORT long scale(int factor) { return factor; }
#else
PROBE_EXPORT int scale(int factor) { return factor; }
#endif

#ifndef PROBE_FUNCTION_REMOVED
PROBE_EXPORT int offset() { return 1; }
#endif

#ifdef PROBE_FUNCTION_ADDED
PROBE_EXPORT int added() { return 2; }
#endif

}  // namespace probe
