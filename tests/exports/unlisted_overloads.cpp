// A library that exports what shares a name with the list and is still not in it: overloads
// of a listed member and of a listed function, and an inserter of a type that the list never
// names. tools/check-exports must refuse each, by its whole signature.

#include "leaked_export.h"

#include <ostream>

namespace velt::iface::markora {

class Box {
 public:
  LEAKED_EXPORT void setMinX(int value);  // the list has setMinX(double)

 private:
  int min_x_ = 0;
};

void Box::setMinX(int value) { min_x_ = value; }

LEAKED_EXPORT int MakeInterfaceBrokers(int count) { return count; }  // the list has ()

struct Widget {
  int size;
};

LEAKED_EXPORT std::ostream& operator<<(std::ostream& out, const Widget& widget) {
  return out << widget.size;
}

}  // namespace velt::iface::markora
