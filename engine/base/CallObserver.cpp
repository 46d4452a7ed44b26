/*
 * Holds the one observer pointer, not owned, that noteCall tests before describing any argument.
 */
#include "engine/base/CallObserver.h"

namespace veng {

namespace call_notes {
CallObserver* installed = nullptr;
}  // namespace call_notes

void setCallObserver(CallObserver* observer) { call_notes::installed = observer; }
CallObserver* callObserver() { return call_notes::installed; }

}  // namespace veng
