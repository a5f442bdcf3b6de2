// The fault table in front of the platform's system calls, in the trees
// built for tests alone (TW_FAULT_HOOKS): there TAILWRIGHT_FAULTS and
// sys::InjectFault arm it. Every other build carries none of it, and no
// call is ever failed on purpose.
#pragma once

#include <SystemCalls.h>

namespace sys {

#if TW_FAULT_HOOKS
// The errno an armed fault gives this call, or 0 to go ahead.
int take_fault(Call call);
#else
constexpr int take_fault(Call) { return 0; }
#endif

}  // namespace sys
