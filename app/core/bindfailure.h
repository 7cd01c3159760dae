// Why a listener could not bind its port, as the status bar and the console tell it.
#pragma once

#include <cstdint>
#include <string>

#include "snmp/socketerror.h"

// "UDP 0.0.0.0:162: <the socket layer's text for Failure>, retrying". A refusal (permission denied)
// adds the ways out: "(use --port 10162, or <Remedy>)", Remedy being what frees the port on this
// system (portaccess.h). The port offered is Port + 10000 for a port below 1024, the one range
// every system may keep for the privileged; for another port, any other. A known holder of the
// port (HolderHint, trapservicehint.h) is named in their place, as it says exactly what to stop.
std::string BindFailureText(const std::string& Endpoint, uint16_t Port, const TSocketFailure& Failure,
                            const std::string& Remedy, const std::string& HolderHint = {});
