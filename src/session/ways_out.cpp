// placeholder: replaced by the module's implementation
#include "session/ways_out.h"
int reportFatal(Door&) { return 0; }
int onCarrierLost(Door&) { return 0; }
int onTimeExpired(Door&) { return 0; }
int onError(Door&, std::int16_t) { return 0; }
int endSession(Door&) { return 0; }
