// A library that exports an implementation class of markora's namespace, as a new record's
// would leak if its class were not kept hidden, a function outside any namespace, and (as an
// ELF object) a symbol of the standard library that its headers mark for export whatever the
// visibility: tools/check-exports must refuse each.

#include "leaked_export.h"

#include <memory>

namespace velt::iface::markora {

class LEAKED_EXPORT WidgetImpl {
 public:
  int size() const;
};

int WidgetImpl::size() const { return *std::make_shared<int>(1); }

}  // namespace velt::iface::markora

extern "C" LEAKED_EXPORT int leaked_helper() { return 3; }
