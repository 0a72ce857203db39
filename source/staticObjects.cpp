// The library's static objects. They are made in the order written here and
// destroyed in reverse, before the loader's attach call and after its detach
// call; keep them in this one translation unit so the order holds.
#include "source/tDeviceInfo.h"

namespace nQVDORVAX_1_3 {

const tDeviceInfo kEmptyDeviceInfo;

} // namespace nQVDORVAX_1_3
