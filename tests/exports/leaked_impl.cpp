// A library that exports an implementation class of markora's namespace, as a new record's
// would leak if its class were not kept hidden: tools/check-exports must refuse it.

#if defined(_WIN32)
#define LEAKED_EXPORT __declspec(dllexport)
#else
#define LEAKED_EXPORT __attribute__((visibility("default")))
#endif

namespace velt::iface::markora {

class LEAKED_EXPORT WidgetImpl {
 public:
  int size() const;
};

int WidgetImpl::size() const { return 1; }

}  // namespace velt::iface::markora
