#include "tavrocommon/statelog/nqueue.h"

// The self-test's element type: instantiating it here checks every member at
// library build time.
template class NQueue<QString>;
